// Files whose references lead back to where they started: a multiple descriptor listing itself
// among its sub-descriptors, and an external-looking package whose locator names its own file.
// kivdump ends on each with a warning instead of recursing or opening files without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_data_model_keys.h"
#include "objects/DataModel.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace std;

namespace {

typedef vector<unsigned char> Bytes;

uint16_t local_tag_of(const mxfKey &item_key) {
  klvobj::DataModel data_model;
  klvobj::ItemDef *item_def = nullptr;
  EXPECT_TRUE(data_model.findItemDef(&item_key, &item_def));
  unique_ptr<klvobj::ItemDef> owned(item_def);
  return item_def ? item_def->getCItemDef()->localTag : 0;
}

// The offset of the value of the local item with the tag in the first set with the key, or 0.
size_t item_value_offset(const Bytes &file, const mxfKey &set_key, uint16_t tag) {
  const unsigned char *key = reinterpret_cast<const unsigned char *>(&set_key);
  auto found = search(file.begin(), file.end(), key, key + sizeof(mxfKey));
  if (found == file.end()) return 0;
  size_t pos = (size_t)(found - file.begin()) + sizeof(mxfKey);
  size_t length = file[pos];
  if (length & 0x80) {
    size_t count = length & 0x7f;
    length = 0;
    for (size_t i = 1; i <= count; i++) length = (length << 8) | file[pos + i];
    pos += count;
  }
  pos++;
  for (size_t end = pos + length; pos + 4 <= end;) {
    uint16_t item_tag = (uint16_t)((file[pos] << 8) | file[pos + 1]);
    size_t item_length = (size_t)((file[pos + 2] << 8) | file[pos + 3]);
    if (item_tag == tag) return pos + 4;
    pos += 4 + item_length;
  }
  return 0;
}

kiv_test::ProgramResult run(const char *program, const string &dir, const vector<string> &args) {
  return kiv_test::RunProgram(program, args, dir, kiv_test::MakeCaptureDir());
}

}  // namespace

// A two-track PCM file whose multiple descriptor names itself in place of its first track's
// descriptor: every kind of run ends with the warning; the track left without a descriptor is
// skipped and the other one read.
TEST(KivdumpReferenceCycle, MultipleDescriptorListingItself) {
  string dir = kiv_test::TempDir();
  kiv_test::WriteFileBytes(dir + "/a.pcm", Bytes(1920 * 2 * 5, 0x11));
  kiv_test::ProgramResult wrap =
      run(KIVWRAP_PATH, dir, {"-t", "op1a", "-o", "two.mxf", "--pcm", "a.pcm", "--pcm", "a.pcm"});
  ASSERT_EQ(wrap.exit_code, 0) << wrap.out << wrap.err;

  Bytes file = kiv_test::ReadFileBytes(dir + "/two.mxf");
  size_t instance_uid =
      item_value_offset(file, MXF_SET_K(MultipleDescriptor), local_tag_of(MXF_ITEM_K(InterchangeObject, InstanceUID)));
  size_t sub_descriptors = item_value_offset(file, MXF_SET_K(MultipleDescriptor),
                                             local_tag_of(MXF_ITEM_K(MultipleDescriptor, SubDescriptorUIDs)));
  ASSERT_NE(instance_uid, 0u);
  ASSERT_NE(sub_descriptors, 0u);
  // the array header: 2 elements of 16 bytes
  ASSERT_EQ(Bytes(file.begin() + sub_descriptors, file.begin() + sub_descriptors + 8),
            (Bytes{0, 0, 0, 2, 0, 0, 0, 16}));
  copy(file.begin() + instance_uid, file.begin() + instance_uid + 16, file.begin() + sub_descriptors + 8);
  kiv_test::WriteFileBytes(dir + "/self.mxf", file);

  const vector<vector<string>> command_lines = {
      {"-i", "self.mxf"}, {"-p", "out", "self.mxf"}, {"--check-end", "self.mxf"}};
  for (const vector<string> &args : command_lines) {
    SCOPED_TRACE(args[0]);
    kiv_test::ProgramResult dump = run(KIVDUMP_PATH, dir, args);
    ASSERT_TRUE(dump.exit_code == 0 || dump.exit_code == 1) << dump.exit_code << "\n" << dump.err;
    string log = dump.out + dump.err;
    EXPECT_NE(log.find("Ignoring a multiple descriptor's sub-descriptor reference to a descriptor already entered"),
              string::npos)
        << log;
    EXPECT_NE(log.find("Skipping material package track 2001"), string::npos) << log;
  }
}

// A metadata-only file whose package's locator names the file itself, longer at each level it
// would be resolved at (".//"): the file is not opened again, the essence is missing and the
// open fails without exhausting memory.
TEST(KivdumpReferenceCycle, LocatorNamingItsOwnFile) {
  string dir = kiv_test::TempDir();
  kiv_test::HeaderBuilder builder;
  builder.ecd()->setBodySID(0);
  builder.AddFileTrack(MXF_SOUND_DDEF, 1, 0x16010100, 25);
  builder.AddPlayedTrack(MXF_SOUND_DDEF, 1, 1, 1, 25);
  auto *locator = new klvobj::NetworkLocator(builder.get());
  locator->setURLString(".//self.mxf");
  builder.source()->getDescriptor()->setLocators(vector<klvobj::Locator *>{locator});
  kiv_test::WriteHeaderOnly(dir + "/self.mxf", builder.get(), g_NTracks_NSourceClips_op_atom_label);

  kiv_test::ProgramResult dump = run(KIVDUMP_PATH, dir, {"-i", "self.mxf"});
  EXPECT_EQ(dump.exit_code, 1) << dump.err;
  string log = dump.out + dump.err;
  EXPECT_NE(log.find("Skipping network locator URL string './/self.mxf' that names a file being opened"), string::npos)
      << log;
  EXPECT_NE(log.find("Failed to resolve external essence"), string::npos) << log;
}
