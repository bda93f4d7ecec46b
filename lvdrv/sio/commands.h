// The senders of the command protocol. Each takes the port and returns
// true on success; one command is in flight per port (the slot).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "lvdrv/sio/protocol.h"

namespace lvdrv {
struct PortExtension;
}

namespace lvdrv::sio {

// One synchronous command: claims the slot, sends [cmd][n][payload] and
// awaits its reply (an acknowledgement, or for 19 and 44 the line status,
// whose three state bytes come back in `status`).
bool SioCommand(PortExtension& port, std::uint8_t command, const std::vector<std::uint8_t>& payload,
                std::array<std::uint8_t, 3>* status = nullptr);

// 16 with the stored rate's index and line byte, then 23 for a rate off
// the table.
bool SioIoctl(PortExtension& port);
bool SioFlowControl(PortExtension& port);   // 17 from the handflow
bool SioModemControl(PortExtension& port);  // 18 with DTR and RTS
// 19; the modem status the reply gives.
std::optional<BYTE> SioLstatus(PortExtension& port);
bool SioFlush(PortExtension& port, std::uint8_t what);  // 20
bool SioSetBaud(PortExtension& port, DWORD rate);        // 23
bool SioXonXoff(PortExtension& port);                    // 24 with XON, XOFF
bool SioBreak(PortExtension& port, bool on);             // 33 / 34
// 44 (then 23 for a rate off the table): the modem status, or nothing
// when it failed (the stored status is then left as it was).
std::optional<BYTE> SioPortInit(PortExtension& port);
bool SioResentTimeOut(PortExtension& port);  // 46
bool SioTxFifo(PortExtension& port);         // 48
bool SioSetDsrSenitivity(PortExtension& port);  // 50
bool SioPretendXon(PortExtension& port);     // 51
bool SioPretendXoff(PortExtension& port);    // 52
bool VosiFuncCleanBufferStop(PortExtension& port);  // 54

// 47: the bytes still in the server's output queue, waiting up to `ms`
// (as the server is asked) for the answer. One exchange runs at a time and
// takes only an answer of the command connection it asked on: a replaced
// connection ends its wait, and the answer an exchange gave up on (its
// connection stayed) is awaited by the next one before it asks, for at
// most the reply wait after it fell due. `give_up` (asked under the
// cancel lock) ends the wait early.
std::optional<std::uint16_t> SioWaitOQueue(PortExtension& port, DWORD ms, const std::function<bool()>& give_up = {});
// 53: the two counts of the answer (direction 1 transmit, 0 receive), an
// answer of the command connection it asked on.
std::optional<std::pair<std::uint16_t, std::uint16_t>> VosiFuncCleanBufferStart(PortExtension& port,
                                                                                 std::uint8_t direction, DWORD ms);
// 40 with the pending poll byte, without the slot; clears the byte.
bool SioPollAnswer(PortExtension& port);

// The receive handler of the command connection: cuts frames and acts on
// each (replies, answers, reports, polls).
void SioCommandReceive(PortExtension& port, const std::uint8_t* bytes, std::size_t length);
// Acts on one whole frame from the server.
void SioHandleFrame(PortExtension& port, const std::vector<std::uint8_t>& frame);

}  // namespace lvdrv::sio
