#pragma once
// A tune's result, one record: what was asked, what the card makes of it by the plug-in's
// rule, and what happened (the DiSEqC message, the lock, the signal); as lines for people or
// as one JSON object. tune prints it; signal and capture print it before their own.
#include <nlohmann/json.hpp>

#include <string>

#include "card_session.h"
#include "cli_options.h"
#include "tools/tuning/tune_choice.h"

namespace trellhost {

struct TuneResult {
  Tuning tuning;
  tools::tuning::CardTune card;  // tools::tuning::WhatTheCardDoes(tuning.choice)
  TuneOutcome outcome;
};

TuneResult MakeTuneResult(const Tuning& tuning, const TuneOutcome& outcome);

// The channel, diseqc and lnb lines (not when brief), then the tune and signal lines; each
// line ends in a newline.
std::string TuneText(const TuneResult& result, bool brief = false);
nlohmann::json TuneJson(const TuneResult& result);

}  // namespace trellhost
