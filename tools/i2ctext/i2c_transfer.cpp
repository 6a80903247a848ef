/*
 * Turns the words of a transfer command into a list of TransferSteps. ParseMessage reads one
 * message word, and ParseTransfer gathers the bytes that follow a write and chooses the step: a
 * write of two or more bytes, a one-byte write joined with the read after it, or a read on its
 * own. An address holds for later messages until another is named.
 */
#include "tools/i2ctext/i2c_transfer.h"

#include "tools/i2ctext/i2c_text.h"

namespace tools::i2ctext {
namespace {

const char kForms[] =
    " (the forms: w1@ADDRESS REG rN, wN@ADDRESS REG BYTE..., rN@ADDRESS; e.g. w1@0x50 0x00 r8)";

struct Message {
  bool read;
  uint32_t length;
  int address;  // -1: the one before
};

// "w2@0x50", "r8", "r8@0x50": false when the word is no message.
bool ParseMessage(const std::string& word, Message* m, std::string* error) {
  // Returns without setting error, which lets ParseTransfer tell a word that is no message from a
  // message with a bad length or address.
  if (word.size() < 2 || (word[0] != 'r' && word[0] != 'w')) return false;
  m->read = word[0] == 'r';
  const size_t at = word.find('@');
  // In "w2@0x50" the '@' is at 2, so one character, "2", is the length; without '@' it is the rest
  // of the word.
  const std::string length = word.substr(1, at == std::string::npos ? std::string::npos : at - 1);
  uint8_t n = 0;
  if (!ParseByteArgument(length, 1, 255, &n)) {
    *error = "'" + word + "': the LENGTH of a message is 1 to 255";
    return false;
  }
  m->length = n;
  m->address = -1;
  if (at != std::string::npos) {
    uint8_t a = 0;
    if (!ParseByteArgument(word.substr(at + 1), kFirstProbeAddress, kLastProbeAddress, &a)) {
      *error = "'" + word + "': the address after @ is a 7-bit address 0x03 to 0x77";
      return false;
    }
    m->address = a;
  }
  return true;
}

}  // namespace

// Steps are appended as they are found, so pass an empty list and ignore its content when the
// result is false.
bool ParseTransfer(const std::vector<std::string>& words, std::vector<TransferStep>* steps, std::string* error) {
  size_t i = 0;
  if (i < words.size() && (words[i] == "0" || words[i] == "i2c-0")) ++i;
  int address = -1;
  while (i < words.size()) {
    Message m{};
    std::string problem;
    if (!ParseMessage(words[i], &m, &problem)) {
      *error = (problem.empty() ? "'" + words[i] + "' is not a message (rLENGTH[@ADDRESS] or wLENGTH[@ADDRESS])"
                                : problem) +
               kForms;
      return false;
    }
    // With "r8@0x50 r4" the second read goes to 0x50 too.
    if (m.address >= 0) address = m.address;
    if (address < 0) {
      *error = "'" + words[i] + "' names no address, and no message before it did" + kForms;
      return false;
    }
    ++i;
    if (m.read) {
      steps->push_back(TransferStep{TransferStep::kReadCurrent, address, 0, {}, m.length});
      continue;
    }
    std::vector<uint8_t> data;
    // i moves along with k, so after the loop it stands on the word behind the data.
    for (uint32_t k = 0; k < m.length; ++k, ++i) {
      uint8_t b = 0;
      if (i >= words.size() || !ParseByteArgument(words[i], 0, 255, &b)) {
        *error = "w" + std::to_string(m.length) + " needs " + std::to_string(m.length) + " bytes after it" +
                 (i < words.size() ? ", and '" + words[i] + "' is not a byte 0 to 255" : "") + kForms;
        return false;
      }
      data.push_back(b);
    }
    // The first byte is the register: "w3@0x50 0x10 1 2" writes 1 and 2 starting at 0x10.
    if (data.size() >= 2) {
      steps->push_back(TransferStep{TransferStep::kWriteFrom, address, data[0], {data.begin() + 1, data.end()}, 0});
      continue;
    }
    // A register alone is where the read after it starts.
    Message next{};
    std::string nextProblem;
    // "w1@0x50 0x00 r8" becomes a single read of 8 bytes from register 0x00; the read may leave
    // out its address or repeat the same one.
    if (i >= words.size() || !ParseMessage(words[i], &next, &nextProblem) || !next.read ||
        (next.address >= 0 && next.address != address)) {
      *error = "a one-byte write sets the register a read of the same device starts from: give the read after it" +
               std::string(kForms);
      return false;
    }
    ++i;
    steps->push_back(TransferStep{TransferStep::kReadFrom, address, data[0], {}, next.length});
  }
  if (steps->empty()) {
    *error = std::string("no message given") + kForms;
    return false;
  }
  return true;
}

}  // namespace tools::i2ctext
