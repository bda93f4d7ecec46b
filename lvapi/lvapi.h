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

#pragma pack(push, 1)
/* The user program's information (56 bytes, packed). */
typedef struct _APINFO {
  char name[40];       /* at most 39 characters, zero-terminated */
  uint32_t a;
  uint16_t b;
  uint8_t c[4];
  uint8_t unused[2];   /* never written */
  uint32_t d;
} _APINFO;
#pragma pack(pop)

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

/* Queries by UDP; no session needed. Outputs are written only on success
 * (dsc_GetIfConfig writes a count of 0 on failure). Values are copied as
 * the device sends them; addresses stay in network order. */
LVAPI_EXPORT int32_t dsc_Locate(int32_t h, int32_t value);

/* Device-wide. Texts: at most 39 characters in a 40-byte buffer. */
LVAPI_EXPORT int32_t dsc_GetName(int32_t h, char* name);
LVAPI_EXPORT int32_t dsc_GetFsInfo(int32_t h, void* info48);
LVAPI_EXPORT int32_t dsc_GetWatchdog(int32_t h, int32_t* on); /* 0 or 1 */
LVAPI_EXPORT int32_t dsc_GetDebug(int32_t h, int32_t* value);
LVAPI_EXPORT int32_t dsc_GetAPInfo(int32_t h, _APINFO* info);
LVAPI_EXPORT int32_t dsc_GetKernelInfo(int32_t h, void* info16);
LVAPI_EXPORT int32_t dsc_GetAPStatus(int32_t h, int32_t* value);
LVAPI_EXPORT int32_t dsc_GetEnvironmentMode(int32_t h, int32_t* value);
LVAPI_EXPORT int32_t dsc_GetConsole(int32_t h, int32_t* value);
LVAPI_EXPORT int32_t dsc_GetTime(int32_t h, void* time16);
LVAPI_EXPORT int32_t dsc_GetTimeServer(int32_t h, char* name);
LVAPI_EXPORT int32_t dsc_GetTimeZone(int32_t h, int32_t* first, int32_t* second);
/* SNMP record (164 bytes): byte 0, then texts at 4, 44, 84 and 124. */
LVAPI_EXPORT int32_t dsc_GetSNMP(int32_t h, void* snmp164);
LVAPI_EXPORT int32_t dsc_GetMailAlert(int32_t h, void* mail364);
LVAPI_EXPORT int32_t dsc_GetAlert(int32_t h, uint16_t* a, uint16_t* b, uint16_t* c);

/* Connection tables: up to max (1..256) entries of 16 bytes; *count gets
 * the number received. dsc_GetNetstat_ex reads the table page by page. */
LVAPI_EXPORT int32_t dsc_GetNetstat(int32_t h, int32_t max, int32_t* count, void* entries);
LVAPI_EXPORT int32_t dsc_GetNetstat_ex(int32_t h, int32_t max, int32_t* count, void* entries);

/* Network: interface 0..64, or 255 for the device's own choice. */
LVAPI_EXPORT int32_t dsc_GetIP(int32_t h, int32_t iface, uint32_t* ip);
LVAPI_EXPORT int32_t dsc_GetNetmask(int32_t h, int32_t iface, uint32_t* mask);
LVAPI_EXPORT int32_t dsc_GetGateway(int32_t h, int32_t iface, uint32_t* gateway);
LVAPI_EXPORT int32_t dsc_GetIPConfig(int32_t h, int32_t iface, int32_t* mode);
/* IP-location setting (44 bytes): target text (40), two 16-bit values. */
LVAPI_EXPORT int32_t dsc_GetIPLocation(int32_t h, int32_t iface, void* location44);
LVAPI_EXPORT int32_t dsc_GetDNS(int32_t h, int32_t iface, uint32_t* first, uint32_t* second);
/* Interface table: up to max (1..64) entries of 16 bytes; *count gets 0
 * when the query fails. */
LVAPI_EXPORT int32_t dsc_GetIfConfig(int32_t h, int32_t max, int32_t* count, void* entries);

/* Serial ports: port 1..16 fills one entry, port 0 one entry per port the
 * device reports, at most 16. */
LVAPI_EXPORT int32_t dsc_GetSerialIOCtl(int32_t h, int32_t port, int32_t selector, void* out8);
LVAPI_EXPORT int32_t dsc_GetSerialFIFO(int32_t h, int32_t port, int32_t selector, uint8_t* out);
LVAPI_EXPORT int32_t dsc_GetSerialInterface(int32_t h, int32_t port, int32_t selector,
                                            uint8_t* out);
LVAPI_EXPORT int32_t dsc_GetSerialLineStatus(int32_t h, int32_t port, uint8_t* out);
LVAPI_EXPORT int32_t dsc_GetSerialDataCount(int32_t h, int32_t port, void* out16);
LVAPI_EXPORT int32_t dsc_GetSerialPortName(int32_t h, int32_t port, char* names16);
LVAPI_EXPORT int32_t dsc_GetOpMode(int32_t h, int32_t port, int32_t* modes);
LVAPI_EXPORT int32_t dsc_GetDataPacking(int32_t h, int32_t port, void* out8);
LVAPI_EXPORT int32_t dsc_GetInactivityTime(int32_t h, int32_t port, uint16_t* out);
LVAPI_EXPORT int32_t dsc_GetTCPAliveTime(int32_t h, int32_t port, uint16_t* out);
LVAPI_EXPORT int32_t dsc_GetDriverMode(int32_t h, int32_t port, uint8_t* out);
LVAPI_EXPORT int32_t dsc_GetTCPServerMode(int32_t h, int32_t port, void* out8);
/* One port only (1..16): 172 bytes. */
LVAPI_EXPORT int32_t dsc_GetTCPClientMode(int32_t h, int32_t port, void* out172);
LVAPI_EXPORT int32_t dsc_GetUDPMode(int32_t h, int32_t port, void* out52);
/* Accessible IPs: *mode gets the filter mode; entries of 12 bytes, index 0
 * for all, n for entry n. */
LVAPI_EXPORT int32_t dsc_GetIPFilter(int32_t h, int32_t index, int32_t* mode, void* entries12);
/* Always reads every port's 32-bit alert word, whatever the port. */
LVAPI_EXPORT int32_t dsc_GetPortAlert(int32_t h, int32_t port, uint32_t* alerts);

/* Digital I/O: channels first .. first + count - 1 of 0..3. Element k gets
 * the channel's bit (1 << (first + k)) when set, else 0. */
LVAPI_EXPORT int32_t dsc_GetMaxDIO(int32_t h, int32_t* channels); /* no exchange */
LVAPI_EXPORT int32_t dsc_GetDIOMode(int32_t h, int32_t first, int32_t count, int32_t* modes);
LVAPI_EXPORT int32_t dsc_GetDIOState(int32_t h, int32_t first, int32_t count, int32_t* states);

/* The session (TCP). dsc_Login opens it with a password of at most 15
 * characters, closing an earlier session of the handle first; dsc_Logout
 * closes it without a command. Every export below needs it (-12 without).
 * A command not answered within (retries + 1) x timeout gives -2 and
 * keeps the session. */
LVAPI_EXPORT int32_t dsc_Login(int32_t h, const char* password);
LVAPI_EXPORT int32_t dsc_Logout(int32_t h);
LVAPI_EXPORT int32_t dsc_SaveAndRestart(int32_t h);
/* At most 15 characters; a private key at most 14. Sent masked. */
LVAPI_EXPORT int32_t dsc_SetPassword(int32_t h, const char* password);
LVAPI_EXPORT int32_t dsc_SetPrivateKey(int32_t h, const char* key);

/* Device-wide settings. Records as the matching queries return them. */
LVAPI_EXPORT int32_t dsc_SetName(int32_t h, const char* name); /* < 40 characters */
LVAPI_EXPORT int32_t dsc_SetWatchdog(int32_t h, int32_t value);
LVAPI_EXPORT int32_t dsc_SetDebug(int32_t h, int32_t value);
LVAPI_EXPORT int32_t dsc_SetConsole(int32_t h, int32_t value);
LVAPI_EXPORT int32_t dsc_SetTime(int32_t h, const void* time16);
LVAPI_EXPORT int32_t dsc_SetTimeServer(int32_t h, const char* name);
LVAPI_EXPORT int32_t dsc_SetTimeZone(int32_t h, int32_t first, int32_t second);
LVAPI_EXPORT int32_t dsc_SetSNMP(int32_t h, const void* snmp164);
LVAPI_EXPORT int32_t dsc_SetMailAlert(int32_t h, const void* mail364);
LVAPI_EXPORT int32_t dsc_SetAlert(int32_t h, const uint16_t* alert3);
/* Mail account: user and password of at most 15 characters each; the
 * password travels masked both ways. The read fills two 16-byte buffers. */
LVAPI_EXPORT int32_t dsc_SetMailAcount(int32_t h, const char* user, const char* password);
LVAPI_EXPORT int32_t dsc_RetriveMailAcount(int32_t h, char* user16, char* password16);
LVAPI_EXPORT int32_t dsc_ClearLog(int32_t h);
LVAPI_EXPORT int32_t dsc_RunOrStopUserAp(int32_t h, int32_t value);

/* Network settings: interface 0..64 or 255 (dsc_SetDNS: 1..64 or 255).
 * dsc_SetIP refuses a last octet of 0 or 255. */
LVAPI_EXPORT int32_t dsc_SetIP(int32_t h, int32_t iface, uint32_t ip);
LVAPI_EXPORT int32_t dsc_SetNetmask(int32_t h, int32_t iface, uint32_t mask);
LVAPI_EXPORT int32_t dsc_SetGateway(int32_t h, int32_t iface, uint32_t gateway);
LVAPI_EXPORT int32_t dsc_SetIPConfig(int32_t h, int32_t iface, int32_t mode);
LVAPI_EXPORT int32_t dsc_SetIPLocation(int32_t h, int32_t iface, const void* location44);
LVAPI_EXPORT int32_t dsc_SetDNS(int32_t h, int32_t iface, uint32_t first, uint32_t second);
/* Sixteen 12-byte entries, written one by one, then the mode. */
LVAPI_EXPORT int32_t dsc_SetIPFilter(int32_t h, int32_t mode, const void* entries12x16);

/* Serial-port settings: port 0 (every port) or 1..16. The line settings
 * take a baud index (below 18 on models 0x72xx). */
LVAPI_EXPORT int32_t dsc_SetSerialIOCtl(int32_t h, int32_t port, int32_t baud_index,
                                        int32_t line, int32_t flow);
LVAPI_EXPORT int32_t dsc_SetSerialFIFO(int32_t h, int32_t port, int32_t value);
LVAPI_EXPORT int32_t dsc_SetSerialInterface(int32_t h, int32_t port, int32_t value);
LVAPI_EXPORT int32_t dsc_SetSerialPortName(int32_t h, int32_t port, const char* name);
LVAPI_EXPORT int32_t dsc_SetOPMode(int32_t h, int32_t port, int32_t mode);
LVAPI_EXPORT int32_t dsc_SetDataPacking(int32_t h, int32_t port, const void* packing8);
LVAPI_EXPORT int32_t dsc_SetInactivityTime(int32_t h, int32_t port, int32_t value);
LVAPI_EXPORT int32_t dsc_SetTCPAlive(int32_t h, int32_t port, int32_t value);
LVAPI_EXPORT int32_t dsc_SetDriverMode(int32_t h, int32_t port, const uint8_t* mode);
LVAPI_EXPORT int32_t dsc_SetTCPSvrMode(int32_t h, int32_t port, const void* server8);
LVAPI_EXPORT int32_t dsc_SetTCPCliMode(int32_t h, int32_t port, const void* client172);
LVAPI_EXPORT int32_t dsc_SetUDPMode(int32_t h, int32_t port, const void* udp52);
LVAPI_EXPORT int32_t dsc_SetPortAlert(int32_t h, int32_t port, const void* alert4);

/* Digital I/O over the session: element k non-zero sets channel first + k. */
LVAPI_EXPORT int32_t dsc_SetDIOMode(int32_t h, int32_t first, int32_t count,
                                    const int32_t* modes);
LVAPI_EXPORT int32_t dsc_SetDIOState(int32_t h, int32_t first, int32_t count,
                                     const int32_t* states);

/* Uploads over the session. Files are read in binary mode and sent in
 * pieces of at most 256 bytes; the device then writes its flash within the
 * upgrade timeout (dsc_LibSetUpgTimeout). dsc_UpgradeAPKernel and
 * dsc_Upgrade_WebKernel take a "*FRM" image of two sections, the upgrade
 * timeout split between them by length; dsc_Upgrade_WebKernel first
 * compares the device's 48-byte file-system record (may be NULL) with the
 * image. Progress: phase 20 while sending, 40 while the device writes. */
LVAPI_EXPORT int32_t dsc_Upgrade(int32_t h, const char* path);
LVAPI_EXPORT int32_t dsc_UpgradeKernel(int32_t h, const char* path);
LVAPI_EXPORT int32_t dsc_UpgradeAP(int32_t h, const char* path);
LVAPI_EXPORT int32_t dsc_UpgradeFile(int32_t h, const char* path);
LVAPI_EXPORT int32_t dsc_UpgradeAPKernel(int32_t h, const char* path);
LVAPI_EXPORT int32_t dsc_Upgrade_WebKernel(int32_t h, const char* path, const void* fs_info48);
LVAPI_EXPORT int32_t dsc_UpgradeAPConfig(int32_t h, const void* buffer, int32_t length);

/* Downloads: the first `size` bytes of the device log (its whole length
 * in *total) and of the user program's configuration. */
LVAPI_EXPORT int32_t dsc_RecvLog(int32_t h, void* buffer, int32_t size, int32_t* total);
LVAPI_EXPORT int32_t dsc_RecvAPConfig(int32_t h, void* buffer, int32_t size);

/* IP-location reports: no handle. Start binds a UDP socket (local address
 * in network order, 0 for all) and writes it, or -1 on failure (-3). Poll
 * parses one waiting report into a 64-byte record: 1, -1 (none waiting or
 * not a report), -3 (receive error or a datagram over 128 bytes). Poll and
 * End accept only sockets that Start opened (-5 otherwise). */
LVAPI_EXPORT int32_t dsc_IPLocationStart(int32_t* socket, uint32_t local_addr, int32_t port);
LVAPI_EXPORT int32_t dsc_IPLocationPoll(int32_t socket, void* record64);
LVAPI_EXPORT int32_t dsc_IPLocationEnd(int32_t socket);

#ifdef __cplusplus
}
#endif

#endif /* LVAPI_LVAPI_H */
