// Closing a handle's TCP session, with the reachability entries around it
// as every session command has them.
#pragma once

#include "lvapi/lvapi.h"

namespace lvapi {

void CloseSessionSocket(int socket, const _DS_INFO& record);

}  // namespace lvapi
