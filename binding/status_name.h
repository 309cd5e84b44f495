#pragma once

#include <node_api.h>

#include <string_view>

namespace parvane::binding {

// The name a thrown Error carries in its `code` property, such as "GenericFailure". Statuses this
// binding does not know (newer Node-API versions add them) are "Unknown".
std::string_view statusName(napi_status status);

}  // namespace parvane::binding
