// RunOperation: one job's operation code turned into library calls, on the
// device's worker, without the worker's lock.
//
// Library calls fill temporaries; the record is locked only to copy them
// in, and a read changes the record only when the call succeeded. Writes
// take their values from a copy of the work record made when they start.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "lvadmin/core/jobs/cmd_obj.h"
#include "lvadmin/core/jobs/device_library.h"

namespace lv::core {

class TDsMessage;
class TMonMessage;

// What every worker of one device list shares. Kept alive by its workers,
// so a worker left running at program end never reaches freed state.
struct WorkerEnv {
  std::shared_ptr<DeviceLibrary> library;
  // Guards the identity (_DS_INFO) of every record; the record store's lock.
  std::shared_ptr<std::mutex> identity_lock;
  // The work record; read only while a write starts. Its owner outlives
  // every worker that can still start a job.
  const DeviceSettings* work_record = nullptr;
  TDsMessage* messages = nullptr;  // message 1002 with "/d"
  TMonMessage* events = nullptr;   // alive changes
  std::shared_ptr<std::atomic<bool>> debug;  // the "/d" switch
};

std::int32_t RunOperation(const WorkerEnv& env, _CMDOBJ& job);

// The progress callback registered with every attached handle; its user
// value names the record (ProgressUserValue).
int DsProgressProc(std::int32_t code, std::int32_t phase, std::int32_t percent, std::int32_t user);
// The user value under which DsProgressProc finds the record. Stays valid
// for the process's life (records of abandoned workers are never freed).
std::int32_t ProgressUserValue(DeviceRecord& record);
// Forgets a record before it is freed.
void ForgetProgressRecord(DeviceRecord& record);

// The throughput update after a data-count read of a port-monitored record
// (port: from 1, 0 for every port). Call with the record lock held.
void UpdateThroughput(MonitorFigures& m, int port, int port_count, std::uint32_t now);

// The baud index the library expects for a baud rate; 18 when the rate is
// not in the table.
std::int32_t BaudIndex(std::uint32_t baud);

}  // namespace lv::core
