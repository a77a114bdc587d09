#include <csignal>
#include <vector>

#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapOptions.h"
#include "apps/kivwrap/WrapRun.h"
#include "apps/kivwrap/WrapSettings.h"
#include "apps/writers/TrackMapper.h"
#include "src/apps/AS10Helper.h"
#include "src/apps/AS11Helper.h"
#include "src/apps/OptionParsers.h"

using namespace std;
using namespace kiv;

int main(int argc, char *argv[]) {
  // A file size limit then fails the write, which the run reports, and the outputs are removed,
  // where the signal would end the process with the truncated files in place.
  signal(SIGXFSZ, SIG_IGN);

  AS11Helper as11_helper;
  AS10Helper as10_helper;
  TrackMapper track_mapper;
  Settings settings;
  settings.as11_helper = &as11_helper;
  settings.as10_helper = &as10_helper;
  parse_essence_type_names("video,audio,data,mixed", &settings.essence_type_names);

  if (argc == 1) {
    usage(argv[0]);
    return 0;
  }

  int index = 1;
  vector<RawInput> inputs;
  int result = read_general_options(argc, argv, &index, &settings, &track_mapper);
  if (result < 0) result = read_inputs(argc, argv, &index, &inputs, &settings.dropped_input_options);
  if (result < 0) result = check_settings(argc, argv, index, inputs, &settings);
  if (result < 0) result = wrap(argv[0], settings, inputs, &track_mapper);

  for (RawInput &input : inputs) clear_input(&input);
  return result;
}
