#ifndef KIV_TEST_AVID_TEST_UTIL_H_
#define KIV_TEST_AVID_TEST_UTIL_H_

// Helpers of the Avid tests: a data model with the Avid extensions and a fixture over it.

#include <gtest/gtest.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_data_model.h"
#include "test/support/mxf/header_metadata_test_util.h"

namespace avid_test {

// The built-in model with the Avid extensions, finalised.
inline bool LoadAvidModel(MXFDataModel **model) {
  return mxf_load_data_model(model) && mxf_avid_load_extensions(*model) && mxf_finalise_data_model(*model);
}

// An Avid data model and one header metadata over it, with counting instance UIDs.
class AvidHeaderMetadataFixture : public hm_test::HeaderMetadataFixture {
 protected:
  void SetUp() override {
    mxf_generate_uuid = hm_test::CountingUUID;
    ASSERT_TRUE(LoadAvidModel(&model_));
    ASSERT_TRUE(mxf_create_header_metadata(&hm_, model_));
  }
};

}  // namespace avid_test

#endif
