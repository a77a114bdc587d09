#ifndef KIV_APPS_OPTION_TABLE_H_
#define KIV_APPS_OPTION_TABLE_H_

#include <cstddef>
#include <string>

// A program's command-line options as one table: each row gives an option's names, the number
// of values it takes, its lines of the usage text and its handler, so that the parser and the
// usage text read the same rows. Rows without a handler are usage text between options.
namespace kiv {

// What reading one argument gives: none of the table's options, or the option taken with its
// values; any other value is the exit code of the command.
const int OPTION_NOT_TAKEN = -2;
const int OPTION_TAKEN = -1;

// The number of values of an option whose single value is optional: the next argument is its
// value when it exists and does not begin with '-'.
const int OPTIONAL_VALUE = -1;

struct OptionCall;

// How a program words its command-line errors and its help and version rows.
struct OptionWording {
  const char *program;             // the name in the version line
  void (*usage)(const char *cmd);  // the full usage text, on standard output
  const char *option_noun;         // how the messages name an option: "option" or "Option"
};

// A program's forms of the two common errors; each prints its message and gives the exit code.
struct OptionErrors {
  int (*missing)(const OptionCall &call);
  int (*invalid)(const OptionCall &call, const char *value);
  // The program's wording, for the shared forms below and the help and version rows.
  const OptionWording *wording = nullptr;
};

// One option as it stands on the command line.
struct OptionCall {
  const char *cmd;            // the program path as invoked
  int argc;                   // of the whole command line
  const char *option;         // as typed
  const char *const *values;  // the values it takes, as typed; null for an absent optional value
  const OptionErrors *errors;

  const char *value() const { return values[0]; }
  int Invalid() const { return errors->invalid(*this, values[0]); }
  // OPTION_TAKEN, or the program's invalid-value error for the first value.
  int Check(bool valid) const { return valid ? OPTION_TAKEN : Invalid(); }
};

// The short command-line reference on standard error: the version line, the way to the full
// usage text and an empty line.
void print_usage_ref(const OptionWording &wording, const char *cmd);

// The shared forms of the common errors, in the wording of call.errors: the short reference,
// then "Missing argument for <noun> '<option>'" or "Invalid value '<value>' for <noun> '<option>'".
// The after-usage forms print the full usage text in place of the short reference, for the few
// options that answer with it. Each gives the exit code 1.
int missing_option_value(const OptionCall &call);
int invalid_option_value(const OptionCall &call, const char *value);
int missing_option_value_after_usage(const OptionCall &call);
int invalid_option_value_after_usage(const OptionCall &call, const char *value);

// The help row's handler: the full usage text, and the command ends with 0.
template <class Target>
int show_usage(Target &, const OptionCall &call) {
  call.errors->wording->usage(call.cmd);
  return 0;
}
// The version row's first step: alone on the command line, the version line goes to standard
// output and the command ends (true); with other arguments the program's row goes on.
bool print_version_alone(const OptionCall &call);

template <class Target>
struct Option {
  const char *name;   // null: a usage text row
  const char *alias;  // the other name, or null
  int num_values;     // taken as they stand, also when a value begins with '-'
  const char *usage;  // printed as it stands; null: the option is not in the usage text
  // Gives OPTION_TAKEN or the exit code.
  int (*handle)(Target &target, const OptionCall &call);
  int (*missing)(const OptionCall &call) = nullptr;  // null: the program's form
  std::string (*usage_text)() = nullptr;             // computed usage, printed after usage
};

bool option_has_name(const char *name, const char *alias, const char *arg);
// The number of values that the option at argv[index] takes, or -1 when too few follow it.
int option_value_count(int num_values, int argc, const char *const *argv, int index);
void print_option_usage(const char *usage, std::string (*usage_text)());

template <class Target>
class OptionTable {
 public:
  template <size_t N>
  constexpr OptionTable(const Option<Target> (&rows)[N], const OptionErrors &errors)
      : mRows(rows), mEnd(rows + N), mErrors(&errors) {}

  // Reads the argument at *index. Gives OPTION_NOT_TAKEN with the index unchanged, OPTION_TAKEN
  // with the index on the option's last value, or the exit code after an error.
  int Read(Target &target, int argc, const char *const *argv, int *index) const {
    const Option<Target> *row = mRows;
    while (row != mEnd && !(row->name && option_has_name(row->name, row->alias, argv[*index]))) row++;
    if (row == mEnd) return OPTION_NOT_TAKEN;

    static const char *const NO_VALUE[] = {nullptr};
    OptionCall call = {argv[0], argc, argv[*index], argv + *index + 1, mErrors};
    int num_values = option_value_count(row->num_values, argc, argv, *index);
    if (num_values < 0) return row->missing ? row->missing(call) : mErrors->missing(call);
    if (num_values == 0 && row->num_values == OPTIONAL_VALUE) call.values = NO_VALUE;
    *index += num_values;
    return row->handle(target, call);
  }

  void PrintUsage() const {
    for (const Option<Target> *row = mRows; row != mEnd; row++) print_option_usage(row->usage, row->usage_text);
  }

 private:
  const Option<Target> *mRows;
  const Option<Target> *mEnd;
  const OptionErrors *mErrors;
};

}  // namespace kiv

#endif
