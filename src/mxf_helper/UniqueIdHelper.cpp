#include "src/mxf_helper/UniqueIdHelper.h"

#include "src/common/KIVException.h"

namespace kiv {

UniqueIdHelper::UniqueIdHelper() : mNextId(1) {}

uint32_t UniqueIdHelper::GetNextId() { return TakeId(&mNextId); }

uint32_t UniqueIdHelper::GetNextId(int id_type) {
  std::map<int, uint32_t>::iterator iter = mNextIds.find(id_type);
  if (iter == mNextIds.end()) return TakeId(&mNextId);
  return TakeId(&iter->second);
}

void UniqueIdHelper::SetStartId(int id_type, uint32_t start_id) { mNextIds[id_type] = start_id; }

uint32_t UniqueIdHelper::SetId(const std::string &str_id, uint32_t id) {
  KIV_CHECK(!mIdByStr.count(str_id));
  uint32_t result;
  if (id == 0) {
    result = TakeId(&mNextId);
  } else {
    uint32_t counter = id;
    result = TakeId(&counter);
  }
  mIdByStr[str_id] = result;
  return result;
}

uint32_t UniqueIdHelper::GetId(const std::string &str_id) const {
  KIV_CHECK(mIdByStr.count(str_id));
  return mIdByStr.find(str_id)->second;
}

uint32_t UniqueIdHelper::TakeId(uint32_t *counter) {
  KIV_CHECK(mUsedIds.size() != UINT32_MAX);
  uint32_t id = *counter;
  // the set has room, so an unused value lies ahead (wrapping past the top)
  while (mUsedIds.count(id)) id++;
  mUsedIds.insert(id);
  *counter = id + 1;
  return id;
}

}  // namespace kiv
