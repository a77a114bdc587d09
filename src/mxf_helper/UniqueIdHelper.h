#ifndef KIV_UNIQUE_ID_HELPER_H_
#define KIV_UNIQUE_ID_HELPER_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace kiv {

// Hands out 32-bit ids that never repeat within one writer's number space: a default counter
// from 1, counters per id type from the start the writer sets, and ids registered under a name.
// A counter that reaches a value already handed out skips it, since two equal ids make an
// invalid file. Failures throw KIVException after logging.
class UniqueIdHelper {
 public:
  UniqueIdHelper();

  uint32_t GetNextId();
  // From the type's counter when SetStartId made one, else from the default counter.
  uint32_t GetNextId(int id_type);
  // Creates the type's counter or restarts it.
  void SetStartId(int id_type, uint32_t start_id);

  // Registers the name once; id 0 takes the default counter's next id. Returns the id.
  uint32_t SetId(const std::string &str_id, uint32_t id);
  uint32_t GetId(const std::string &str_id) const;

 private:
  uint32_t TakeId(uint32_t *counter);

  uint32_t mNextId;
  std::map<int, uint32_t> mNextIds;
  std::map<std::string, uint32_t> mIdByStr;
  std::set<uint32_t> mUsedIds;
};

}  // namespace kiv

#endif
