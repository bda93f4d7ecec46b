/* lvapi: the device-control library of the Lorvane device-server suite.
 *
 * A flat, synchronous C interface. Every export returns a 32-bit result:
 *    1 success
 *   -1 failure (reply not acceptable, record disagrees, out of memory)
 *   -2 time-out (no acceptable reply; a unicast search that found nothing)
 *   -3 socket error; also every export that needs the library's start-up
 *      (local address list) when that start-up failed
 *   -4 cancelled by a callback
 *   -5 bad argument or handle
 *   -10 no free handle (dsc_Attach)
 *   -11 no memory for the record (dsc_Attach)
 *   -12 the handle has no session
 * Addresses are IPv4 addresses in network byte order.
 */
#ifndef LVAPI_LVAPI_H
#define LVAPI_LVAPI_H

#include <stdint.h>

#if defined(__GNUC__)
#define LVAPI_EXPORT __attribute__((visibility("default")))
#else
#define LVAPI_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
/* One device as the search reports it (28 bytes, packed). */
typedef struct _DS_INFO {
  uint32_t dev_id;      /* device id, bytes as they arrive on the wire */
  uint16_t dev_type;    /* type word, bytes as they arrive on the wire */
  uint16_t flags;       /* bit 0: found by a unicast search (no ARP entry or route) */
  uint32_t dev_ip;      /* the address the device reports */
  uint32_t reach_ip;    /* where requests go: the sender of its search reply */
  uint32_t local_ip;    /* local address on which its reply arrived */
  uint8_t mac[6];
  uint8_t reserved[2];
} _DS_INFO;
#pragma pack(pop)

#define DSC_FLAG_UNICAST 0x0001

/* Progress callback: (code, phase, percent, user). Returning 0 cancels. */
typedef int (*DSC_PROGRESS_PROC)(int32_t code, int32_t phase, int32_t percent, int32_t user);
/* Search callback: each new device, and NULL at the end of every round.
 * Returning 0 ends the search with -4. */
typedef int (*DSC_SEARCH_PROC)(_DS_INFO* info);

/* Library settings. */
LVAPI_EXPORT int32_t dsc_SetSearchOpt(int32_t window_ms, int32_t rounds);
LVAPI_EXPORT int32_t dsc_LibSetTimeout(int32_t h, int32_t timeout_ms, int32_t retries);
LVAPI_EXPORT int32_t dsc_LibSetProc(int32_t h, DSC_PROGRESS_PROC proc, int32_t user);
LVAPI_EXPORT int32_t dsc_LibSetUpgTimeout(int32_t h, int32_t timeout_ms);

/* Search: target 0 or 255.255.255.255 broadcasts, anything else is unicast. */
LVAPI_EXPORT int32_t dsc_EnumSearch(uint32_t target, DSC_SEARCH_PROC callback);

/* Handles. */
LVAPI_EXPORT int32_t dsc_Attach(const _DS_INFO* info, int32_t* handle);
LVAPI_EXPORT int32_t dsc_Detach(int32_t h);
LVAPI_EXPORT int32_t dsc_GetDSINFO(int32_t h, _DS_INFO* info);
LVAPI_EXPORT int32_t dsc_UpdateDSINFO(int32_t h, const _DS_INFO* info);

#ifdef __cplusplus
}
#endif

#endif /* LVAPI_LVAPI_H */
