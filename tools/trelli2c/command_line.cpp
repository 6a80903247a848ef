/*
 * Turns one table of commands into CLI11 subcommands and the parsed words into the arguments a
 * command runs with. AddCommands registers the global flags and one subcommand per row; parsing
 * then fills the caller's CommandLine, and the chosen subcommand's callback stores its run
 * function and name there. Checked must be called after the parse, since it resolves the optional
 * words and picks detect's range by the command name. The CommandLine is held by pointer
 * throughout, so it has to outlive the parse.
 */
#include "command_line.h"

#include "tools/cli_words/value_kinds.h"
#include "tools/i2ctext/i2c_text.h"

namespace trelli2c {
namespace {

// Shown both as the app's footer and after each command's own detail. The exit codes listed here
// repeat the ExitCode values in commands.h, so a change to one needs the other.
const char kCommon[] =
    "ADDRESS is a 7-bit address 0x03-0x77 (the EEPROM is 0x50); REG and VALUE are bytes 0-255.\n"
    "Numbers are read as i2c-tools read them: 0x hex, a leading 0 octal (010 is eight), else decimal.\n"
    "i2c-tools' I2CBUS may come before ADDRESS: 0 (or i2c-0), the card's one bus; a number in\n"
    "decimal before one in 0x hex is I2CBUS, as i2c-tools users write them. MODE b may end\n"
    "get, set and dump, as trelli2c moves bytes; other modes are refused. No confirmation is\n"
    "ever asked, so -y changes nothing.\n"
    "'trelli2c help COMMAND' or 'trelli2c COMMAND --help' for a command.\n"
    "Exit codes: 0 ok, 1 the device did not answer, 2 bad command line, 3 I2C.dll failed,\n"
    "4 read back differs from what was written, 5 FILE cannot be read or written, or restore\n"
    "refuses it, 6 another of our tools is using the card (--take uses it all the same).";

using tools::cli_words::I2cByte;

// i2cdump's -r FIRST-LAST, read into the dump's range.
void AddRegisterRange(CLI::App* sub, Arguments* args) {
  // The range goes straight into args, so without -r the defaults of Arguments, 0x00 to 0xff, stay
  // in force. The lambda runs during the parse and keeps the args pointer until then.
  sub->add_option_function<std::string>(
         "-r",
         [args](const std::string& text) {
           std::string error;
           if (!tools::i2ctext::ParseRegisterRange(text, &args->first, &args->last, &error)) {
             // Thrown as CLI11's own error type so that it leaves the parse as a ParseError, which
             // main reports with the command's form and the usage exit code.
             throw CLI::ValidationError("-r", error);
           }
         },
         "only registers FIRST to LAST, as i2cdump -r")
      ->type_name("FIRST-LAST");
}

// One row drives a command's registration, help and refusals. The run pointer also serves as the
// command's identity: AddCommand compares it to decide which extra options to add.
struct Spec {
  const char* name;
  const char* form;  // the words it takes, for every refusal
  const char* summary;
  const char* detail;
  int (*run)(const Arguments&);
  bool address, reg, value, file;
};

// The four booleans at the end of a row ask for ADDRESS, REG, VALUE and FILE, in that order.
// detect and transfer have them all false because AddCommand gives them positional words of their
// own.
const Spec kCommands[] = {
    {"detect", "trelli2c detect [-a] [-l] [0] [FIRST LAST]", "probe 0x03-0x77 with a one-byte read; print the grid",
     "Probes every 7-bit address 0x03-0x77 (FIRST to LAST, or -a 0x00-0x7f) with a one-byte read,\n"
     "as i2cdetect -r does (safe for memories, which a quick write could disturb), and prints the\n"
     "i2cdetect grid. -l lists the card's one bus, as i2cdetect -l.",
     RunDetect, false, false, false, false},
    {"dump", "trelli2c dump [0] ADDRESS [b] [-r FIRST-LAST]", "registers of a device as the i2cdump table, 16 per read",
     "Reads registers 0x00-0xff (or -r FIRST-LAST) of the device at ADDRESS and prints them as\n"
     "i2cdump does; a row that could not be read shows as XX.",
     RunDump, true, false, false, false},
    {"get", "trelli2c get [0] ADDRESS [REG] [b]", "one register, or the byte at the current address",
     "Reads register REG of the device at ADDRESS and prints it as 0xNN. Without REG it reads one\n"
     "byte at the device's current address, as i2cget does (an EEPROM moves that address on).",
     RunGet, true, true, false, false},
    {"set", "trelli2c set [-m MASK] [0] ADDRESS REG VALUE [b]", "write one register and read it back",
     "Writes VALUE to register REG of the device at ADDRESS, reads it back and says whether it\n"
     "matched, as i2cset -r does (always here). With -m MASK only the mask's bits change: the\n"
     "register is read first, as i2cset -m does.",
     RunSet, true, true, true, false},
    {"backup", "trelli2c backup [0] ADDRESS FILE", "the 256 bytes of an EEPROM to a file",
     "Reads registers 0x00-0xff of the EEPROM at ADDRESS into FILE: a comment line, the lines\n"
     "'# address: 0xNN' and '# crc32: 0xNNNNNNNN' (zip's CRC-32 of the 256 bytes), then 16 bytes\n"
     "to a line as hex pairs (the simulated card's eeprom.txt has the same form). It is made as\n"
     "FILE.part before the bus is touched and takes FILE's place only once whole on the disk: a\n"
     "failed read or a full disk leaves FILE as it was.",
     RunBackup, true, false, false, true},
    {"restore", "trelli2c restore [--force] [0] ADDRESS FILE", "write a backup's 256 bytes back and check them",
     "Reads FILE (256 hex pairs; '#' starts a comment) before the bus is touched, writes each byte\n"
     "to the EEPROM at ADDRESS, reads all back and says whether they matched. A backup of another\n"
     "address, or one without its address or crc32 line, is refused unless --force; one whose\n"
     "bytes do not give its crc32 is refused always.",
     RunRestore, true, false, false, true},
    {"transfer", "trelli2c transfer [0] MESSAGE...", "i2ctransfer's messages: w1@ADDRESS REG rN, wN@ADDRESS REG BYTE..., rN",
     "Runs i2ctransfer's messages where the bus means the same: w1@0x50 0x10 r8 reads eight bytes\n"
     "from register 0x10 (the register written, then its bytes read); w3@0x50 0x10 0x41 0x42\n"
     "writes 0x41 and 0x42 from register 0x10 on; r2@0x50 reads two bytes at the device's current\n"
     "address. A message without @ADDRESS is for the device of the one before. Each read prints its\n"
     "bytes on a line, as i2ctransfer does.",
     RunTransfer, false, false, false, false},
};

// CLI11 fills positional words in the order they were added, so the blocks below must stay in the
// order ADDRESS, REG, VALUE, FILE to agree with the forms in the table.
void AddCommand(CLI::App& app, const Spec& spec, CommandLine* line) {
  CLI::App* sub = app.add_subcommand(spec.name, spec.summary);
  sub->footer(std::string(spec.detail) + "\n\n" + kCommon);
  // --gpio and -y after the command's name too, as i2c-tools users place their flags anywhere.
  sub->fallthrough();
  // The transform works on the word as text, before CLI11 converts it to the type of args.address.
  // The same holds for the other byte words.
  if (spec.address) {
    sub->add_option("ADDRESS", line->args.address, "7-bit address 0x03-0x77")
        ->type_name("")
        ->required()
        ->transform(I2cByte(tools::i2ctext::kFirstProbeAddress, tools::i2ctext::kLastProbeAddress, "a 7-bit address 0x03 to 0x77"));
  }
  if (spec.reg) {
    // REG goes into the optional line->reg rather than args.reg, so that an absent register can be
    // told from register 0. Only get may leave it out; set requires it.
    CLI::Option* reg = sub->add_option("REG", line->reg, "register 0-255")->type_name("")->transform(I2cByte(0, 255, "a register 0 to 255"));
    if (spec.run != RunGet) reg->required();
  }
  if (spec.value) sub->add_option("VALUE", line->args.value, "byte 0-255")->type_name("")->required()->transform(I2cByte(0, 255, "a byte 0 to 255"));
  if (spec.file) sub->add_option("FILE", line->args.file, "the image file")->type_name("")->required();
  // The target is a vector, so this one positional takes as many words as are given, kept as text
  // for RunTransfer to parse.
  if (spec.run == RunTransfer) {
    sub->add_option("MESSAGE", line->args.messages, "rLENGTH[@ADDRESS], or wLENGTH[@ADDRESS] and its bytes")
        ->type_name("")
        ->required();
  }
  // Bound to no variable: the flag is accepted and changes nothing, as RunSet reads back in any
  // case.
  if (spec.run == RunSet) sub->add_flag("-r", "read back, as i2cset -r (always done)");
  if (spec.run == RunSet) {
    // Kept optional so that Checked can tell whether -m was given; even a mask of 0xff then makes
    // RunSet read the register first.
    sub->add_option("-m", line->mask, "change only the bits set in MASK, as i2cset -m")
        ->type_name("MASK")
        ->transform(I2cByte(0, 255, "a mask 0 to 255"));
  }
  if (spec.run == RunDetect) {
    sub->add_flag("-r", "probe with a read, as i2cdetect -r (always done)");
    sub->add_flag("-a", line->args.allAddresses, "all addresses 0x00-0x7f, as i2cdetect -a");
    sub->add_flag("-l", line->args.listBuses, "list the card's one bus, as i2cdetect -l");
    // FIRST and LAST may be any 7-bit address, a wider range than detect probes by default. They
    // stay optional so that Checked can tell a given 0x00 from none.
    CLI::Option* first = sub->add_option("FIRST", line->first, "the first address to probe")
                             ->type_name("")
                             ->transform(I2cByte(0x00, 0x7F, "an address 0x00 to 0x7f"));
    CLI::Option* last = sub->add_option("LAST", line->last, "the last address to probe")
                            ->type_name("")
                            ->transform(I2cByte(0x00, 0x7F, "an address 0x00 to 0x7f"));
    // Words fill FIRST before LAST, so a lone address always lands in FIRST, and this rule refuses
    // it.
    first->needs(last);
  }
  if (spec.run == RunRestore) {
    sub->add_flag("--force", line->args.force, "write a backup of another address, or one without its address or crc32 line");
  }
  if (spec.run == RunDump) AddRegisterRange(sub, &line->args);
  const auto run = spec.run;
  const std::string name = spec.name;
  // Runs during the parse, after AddCommand has returned, so it captures copies and no reference
  // to a local. It only records the choice; the command itself is started by main once the
  // arguments have been through Checked.
  sub->callback([line, run, name] {
    line->run = run;
    line->args.command = name;
  });
}

}  // namespace

// An unknown name, or a word such as "help" that is not in the table, gives an empty string, and
// main then leaves out the line with the form.
std::string FormOf(const std::string& command) {
  for (const Spec& spec : kCommands) {
    if (command == spec.name) return spec.form;
  }
  return "";
}

// Works on a copy, so line stays as parsed. The has flags carry whether a word was given; the
// values filled in beside them are placeholders, register 0 and a mask that lets every bit
// through.
Arguments Checked(const CommandLine& line) {
  Arguments a = line.args;
  a.hasReg = line.reg.has_value();
  a.reg = line.reg.value_or(0);
  a.hasMask = line.mask.has_value();
  a.mask = line.mask.value_or(0xFF);
  // Limited to detect because dump shares first and last, and its -r range has already been stored
  // in args; filling them in here would overwrite it.
  if (a.command == "detect") {
    // Given addresses win over -a: "detect -a 0x20 0x30" probes 0x20 to 0x30, while "detect -a"
    // alone gives 0x00 to 0x7f.
    a.first = line.first.value_or(a.allAddresses ? 0x00 : tools::i2ctext::kFirstProbeAddress);
    a.last = line.last.value_or(a.allAddresses ? 0x7F : tools::i2ctext::kLastProbeAddress);
  }
  return a;
}

// The flags added here belong to the app, not to a subcommand; they are still found after a
// command's name because each subcommand falls through to its parent. -y is bound to nothing.
void AddCommands(CLI::App& app, CommandLine* line) {
  app.footer(kCommon);
  app.add_flag("--gpio", line->args.gpio, "use the bit-banged lines instead of the driver's hardware transfer");
  app.add_flag("--take", line->args.take, "use the bus even when another of our tools is using the card");
  app.add_flag("-y", "accepted for i2c-tools' habit: trelli2c never asks for confirmation");
  for (const Spec& spec : kCommands) AddCommand(app, spec, line);
}

}  // namespace trelli2c
