// CCltProtocol: the operations of the management console and the terminal agent.
//
// Builders start a message from scratch; readers take what a peer sent. Every
// operation returns a status code (PTC_*); nothing throws. When memory runs
// out an operation returns PTC_ERR_MEMORY: a builder, or a reader that parses
// a received text, leaves the document it works on empty; a reader of a
// document leaves it as it was. Which document an operation uses:
// the own document for discovery, heartbeat, inventory, the software-update
// result and the process list; the working document (work_doc) for the
// policies, the remote commands, the item listings, SetReplyParam and
// GetProtocolBuf.
#ifndef VARO_CLT_PROTOCOL_H
#define VARO_CLT_PROTOCOL_H

#include <cstdint>
#include <string>

#include "varo/records.h"
#include "varo/varo_protocol.h"

/// The operations of the management console and the terminal agent: one builder (Set...) and one
/// reader (Get...) for each message they exchange, on the boundary records of <varo/records.h>.
/// Which document an operation uses is said with it: the own document (discovery, heartbeat,
/// inventory, the software update result, the process list) or the working document that
/// SetPtcParse() designates (the policies, the remote commands, the item listings, the replies,
/// GetProtocolBuf()). Every operation returns a status (PTC_OK or a PTC_ERR_* code), leaves its
/// diagnostic in LastDiagnostic() and throws nothing; when memory runs out it returns
/// PTC_ERR_MEMORY, a builder or a reader that parses a received text leaving the document it works
/// on empty, a reader of a document leaving it as it was. Threads: one thread at a time per object
/// and the documents it designates, except GetHeartBeatInfo().
///
/// The policy and command builders that were always there (SetIEItemParam() and the other
/// Set...Param of the policies, SetRmtShutDownParam(), SetSWUpdateParam(),
/// SetTelnetItemsParam()) keep their statuses whatever the record holds; their diagnostic notes
/// (effect Noted) every value their reader will refuse or replace (a required text empty, a text
/// too long for its read or of the wrong length, a number out of its range) and an item after
/// the first that continues a message of another command (WrongCommand) or without the list's
/// section (Absent). Items are numbered by a signed 32-bit decimal, as the readers look for them:
/// item 4294967295 is `item-1`. The builders of the messages the library reads refuse instead
/// (see their group below).
class VARO_API CCltProtocol : public CVAROProtocol {
 public:
  // ---- Collecting a built message ----
  /// Converts the working document, the message that the item-level builders wrote, into ANSI bytes
  /// with a NUL: CPtcParse::SerializeAnsi() of the working document, with its statuses
  /// (PTC_ERR_PARAM for a null buffer or a zero capacity, PTC_ERR_BUFFER with the 4-byte size word,
  /// PTC_ERR_MEMORY beyond varo::kMaxMessageBytes). The document stays as it is, so the message can
  /// be collected again.
  int32_t GetProtocolBuf(char* buffer, uint32_t& length);

  // ---- Discovery, heartbeat and replies ----
  /// Builds the terminal announcement (CMD_NOTIFY) in the own document and writes its bytes: the
  /// ports `hopPort` and `upPort`, the interval `hopInterval` (keys `hop_port`, `hop_internel`,
  /// `up_port`) and the two halves of `time` (`l`, `h`). `buffer`, `length`: the message's bytes
  /// out, as CPtcParse::SerializeAnsi() writes them (capacity in bytes on entry, bytes written with
  /// the NUL on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word when they do not fit).
  /// PTC_ERR_PARAM for a null `buffer` or `time`, or a zero `length`; PTC_ERR_MEMORY when memory
  /// runs out.
  int32_t SetNotifyParam(char* buffer, uint32_t& length, uint16_t hopPort, uint32_t hopInterval,
                         uint16_t upPort, const varo::FileTime* time);
  /// Builds the search request (CMD_SEARCH) in the own document and writes its bytes: `hopPort`,
  /// `hopInterval`, `upPort` and the terminal type `type` (keys `hop_port`, `hop_internel`,
  /// `up_port`, `type`). `buffer`, `length`: the message's bytes out, as CPtcParse::SerializeAnsi()
  /// writes them (capacity in bytes on entry, bytes written with the NUL on PTC_OK; PTC_ERR_BUFFER
  /// and the 4-byte size word when they do not fit). PTC_ERR_PARAM for a null `buffer` or a zero
  /// `length`; PTC_ERR_MEMORY when memory runs out.
  int32_t SetSearchRequestParam(char* buffer, uint32_t& length, uint16_t hopPort,
                                uint32_t hopInterval, uint16_t upPort, uint32_t type);
  /// Parses a heartbeat given as `length` ANSI bytes (as received, NUL not needed) into the own
  /// document and reads its manufacturer, type, serial number and MAC address (keys `manu`, `type`,
  /// `sn` of at most 9, 9 and 19 units, required; `mac` of at most 17, may be empty). The strings
  /// are written only on PTC_OK. Thread rule: the conversion, the parse and the reads run under the
  /// object's lock, shared with its copies, so threads may call this on one object (or on copies of
  /// it) at once. Its diagnostic is written under that lock too, its refusals included; a thread
  /// that needs the diagnostic of its own call takes the overload below (CopyDiagnostic() copies
  /// whatever call came last, which may be another thread's). PTC_ERR_PARAM for a null `text` or a
  /// zero `length`; PTC_ERR_CONVERT when the bytes convert into more than 511 units (nothing is
  /// parsed); PTC_ERR_NODE when the text is not well formed or has no `cmd`; PTC_ERR_CMD for
  /// another code than CMD_HEARTBEAT; PTC_ERR_MISSING when a value is absent or too long, or
  /// `manu`, `type` or `sn` is empty; PTC_ERR_MEMORY when memory runs out (an object whose
  /// constructor could not make its lock answers so and leaves its diagnostic as it was).
  int32_t GetHeartBeatInfo(const char* text, uint32_t length, varo::WString& manu,
                           varo::WString& type, varo::WString& sn, varo::WString& mac);
  /// GetHeartBeatInfo() that also hands over the diagnostic of this very call: copied into
  /// `diagnostic` under the object's lock before it is released, so that no other thread's
  /// heartbeat can come in between. `diagnostic` holds the operation's name and the status even
  /// when memory runs out (its entries are then left out). Statuses as GetHeartBeatInfo().
  int32_t GetHeartBeatInfo(const char* text, uint32_t length, varo::WString& manu,
                           varo::WString& type, varo::WString& sn, varo::WString& mac,
                           varo::Diagnostic& diagnostic);
  /// Builds a reply in the working document (it discards it): the envelope for `cmd` with the
  /// result code `result`, and writes its bytes. `buffer`, `length`: the message's bytes out, as
  /// CPtcParse::SerializeAnsi() writes them (capacity in bytes on entry, bytes written with the NUL
  /// on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word when they do not fit). PTC_ERR_PARAM for a
  /// null `buffer` or a zero `length` (nothing built).
  int32_t SetReplyParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result);
  /// Parses a reply (`text`, NUL-terminated; `length` is only tested against 0) into the own
  /// document and reads its result code into `result`, as CPtcParse::GetResult() reads it.
  /// PTC_ERR_PARAM for a null `text` or a zero `length`; PTC_ERR_NODE when the text is not well
  /// formed or has no `result` (`result` unchanged); PTC_ERR_MEMORY when memory runs out.
  int32_t GetResponseResult(const varo::WChar* text, uint32_t length, int32_t& result);

  // ---- Base and software inventory ----
  /// Builds the base data request (CMD_TERM_QUERY with an empty `prm_base`) in the own document and
  /// writes its bytes. `buffer`, `length`: the message's bytes out, as CPtcParse::SerializeAnsi()
  /// writes them (capacity in bytes on entry, bytes written with the NUL on PTC_OK; PTC_ERR_BUFFER
  /// and the 4-byte size word when they do not fit). PTC_ERR_PARAM for a null `buffer` or a zero
  /// `length`.
  int32_t SetTermBaseInfoRequestParam(char* buffer, uint32_t& length);
  /// Parses the base data answer (`text`, NUL-terminated; `length` only tested against 0) into the
  /// own document and reads `prm_base` into `info` as the overload without text does. PTC_ERR_PARAM
  /// for a null `text` or `info`, or a zero `length`; PTC_ERR_NODE when the text is not well formed
  /// or has no `cmd`; PTC_ERR_CMD for another code than CMD_TERM_QUERY; else the statuses of
  /// GetTermBaseInfoResponseParam(TermBaseInfo*).
  int32_t GetTermBaseInfoResponseParam(const varo::WChar* text, uint32_t length,
                                       TermBaseInfo* info);
  /// Reads `data\param\prm_base` of the own document into `info`, key by key as TermBaseInfo says.
  /// PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when `term_name` or `term_os` is absent,
  /// empty or too long (the read ends there). Otherwise every field is filled and the status is
  /// that of the last read, `ie_version`: PTC_OK, PTC_ERR_PATH when it is absent, PTC_ERR_BUFFER
  /// when it is too long.
  int32_t GetTermBaseInfoResponseParam(TermBaseInfo* info);
  /// Builds the software request (CMD_SW_INFO) in the own document and writes its bytes. `buffer`,
  /// `length`: the message's bytes out, as CPtcParse::SerializeAnsi() writes them (capacity in
  /// bytes on entry, bytes written with the NUL on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word
  /// when they do not fit). PTC_ERR_PARAM for a null `buffer` or a zero `length`.
  int32_t SetTermSWInfoRequestParam(char* buffer, uint32_t& length);
  /// Parses the software answer (`text`, NUL-terminated; `length` only tested against 0) into the
  /// own document and reads one record per child of `data\param` (`item0`, `item1`, ...) into
  /// `records`, as tagTermSWInfo says. `count`: the room in records on entry, the records filled on
  /// return. An entry without `sw_name` is left out and the next one takes its record.
  /// PTC_ERR_PARAM for a null `text` or `records`, or a zero `length` or `count`; PTC_ERR_NODE when
  /// the text is not well formed, has no `cmd` or holds no entry; PTC_ERR_CMD for another code than
  /// CMD_SW_INFO; PTC_ERR_BUFFER, nothing filled and `count` unchanged, for more entries than
  /// `count` (the message stays in the own document, so CountChildren() tells how many).
  int32_t GetTermSWInfoResponseParam(const varo::WChar* text, uint32_t length,
                                     tagTermSWInfo* records, uint32_t& count);

  // ---- Hardware inventory ----
  /// Builds the hardware request (CMD_TERM_QUERY with an empty `prm_hardware`) in the own document
  /// and writes its bytes. `buffer`, `length`: the message's bytes out, as
  /// CPtcParse::SerializeAnsi() writes them (capacity in bytes on entry, bytes written with the NUL
  /// on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word when they do not fit). PTC_ERR_PARAM for a
  /// null `buffer` or a zero `length`.
  int32_t SetTermHWInfoRequestParam(char* buffer, uint32_t& length);
  /// Parses the hardware answer (`text`, NUL-terminated; `length` only tested against 0) into the
  /// own document, for the GetTerm...ResponseParam() calls that read its parts. PTC_ERR_PARAM for a
  /// null `text` or a zero `length`; PTC_ERR_NODE when the text is not well formed or has no `cmd`;
  /// PTC_ERR_CMD for another code than CMD_TERM_QUERY; PTC_ERR_MEMORY when memory runs out.
  int32_t TermHWInfoResponseInit(const varo::WChar* text, uint32_t length);
  /// Reads the processor list of the hardware answer that TermHWInfoResponseInit() took into the
  /// own document: one record per child of `data\param\prm_hardware\cpu`, read from `item0`,
  /// `item1`, ... as TermCpuInfo says. `count`: the room in records on entry, the records filled on
  /// return. A device that lacks a required key is left out and its record reused by the next.
  /// PTC_ERR_PARAM for null `records` or a zero `count`; PTC_ERR_NODE when the list has no entry;
  /// PTC_ERR_BUFFER, nothing filled and `count` unchanged, when it has more entries than `count`;
  /// else the status of the last counted read (PTC_OK, PTC_ERR_PATH for an absent key,
  /// PTC_ERR_BUFFER for a too long one).
  int32_t GetTermCpuResponseParam(TermCpuInfo* records, uint32_t& count);
  /// Reads the sound card list of the hardware answer that TermHWInfoResponseInit() took into the
  /// own document: one record per child of `data\param\prm_hardware\audio_card`, read from `item0`,
  /// `item1`, ... as TermSoundCardInfo says. `count`: the room in records on entry, the records
  /// filled on return. A device that lacks a required key is left out and its record reused by the
  /// next. PTC_ERR_PARAM for null `records` or a zero `count`; PTC_ERR_NODE when the list has no
  /// entry; PTC_ERR_BUFFER, nothing filled and `count` unchanged, when it has more entries than
  /// `count`; else the status of the last counted read (PTC_OK, PTC_ERR_PATH, PTC_ERR_BUFFER).
  int32_t GetTermSoundCrdResponseParam(TermSoundCardInfo* records, uint32_t& count);
  /// Reads the display card list of the hardware answer that TermHWInfoResponseInit() took into the
  /// own document: one record per child of `data\param\prm_hardware\display_card`, read from
  /// `item0`, `item1`, ... as TermDisplayCardInfo says. `count`: the room in records on entry, the
  /// records filled on return. A device that lacks a required key is left out and its record reused
  /// by the next. PTC_ERR_PARAM for null `records` or a zero `count`; PTC_ERR_NODE when the list
  /// has no entry; PTC_ERR_BUFFER, nothing filled and `count` unchanged, when it has more entries
  /// than `count`; else the status of the last counted read (PTC_OK, PTC_ERR_PATH, PTC_ERR_BUFFER).
  int32_t GetTermDisplayCrdResponseParam(TermDisplayCardInfo* records, uint32_t& count);
  /// Reads the memory list of the hardware answer that TermHWInfoResponseInit() took into the own
  /// document: one record per child of `data\param\prm_hardware\ram`, read from `item0`, `item1`,
  /// ... as TermMemoryInfo says. `count`: the room in records on entry, the records filled on
  /// return. A device that lacks a required key is left out and its record reused by the next.
  /// PTC_ERR_PARAM for null `records` or a zero `count`; PTC_ERR_NODE when the list has no entry;
  /// PTC_ERR_BUFFER, nothing filled and `count` unchanged, when it has more entries than `count`;
  /// else the status of the last counted read (PTC_OK, PTC_ERR_PATH, PTC_ERR_BUFFER).
  int32_t GetTermMemoryResponseParam(TermMemoryInfo* records, uint32_t& count);
  /// Reads the logical disk list of the hardware answer that TermHWInfoResponseInit() took into the
  /// own document: one record per child of `data\param\prm_hardware\logical_disk`, read from
  /// `item0`, `item1`, ... as TermLogicalDiskInfo says. `count`: the room in records on entry, the
  /// records filled on return. A device that lacks a required key is left out and its record reused
  /// by the next. PTC_ERR_PARAM for null `records` or a zero `count`; PTC_ERR_NODE when the list
  /// has no entry; PTC_ERR_BUFFER, nothing filled and `count` unchanged, when it has more entries
  /// than `count`; else the status of the last counted read (PTC_OK, PTC_ERR_PATH, PTC_ERR_BUFFER).
  int32_t GetTermLogicalDskResponseParam(TermLogicalDiskInfo* records, uint32_t& count);
  /// Reads the physical disk list of the hardware answer that TermHWInfoResponseInit() took into
  /// the own document: one record per child of `data\param\prm_hardware\hdd`, read from `item0`,
  /// `item1`, ... as TermPhysicalDiskInfo says. `count`: the room in records on entry, the records
  /// filled on return. A device that lacks a required key is left out and its record reused by the
  /// next. PTC_ERR_PARAM for null `records` or a zero `count`; PTC_ERR_NODE when the list has no
  /// entry; PTC_ERR_BUFFER, nothing filled and `count` unchanged, when it has more entries than
  /// `count`; else the status of the last counted read (PTC_OK, PTC_ERR_PATH, PTC_ERR_BUFFER).
  int32_t GetTermPhysicalDskResponseParam(TermPhysicalDiskInfo* records, uint32_t& count);
  /// Reads the network card list of the hardware answer that TermHWInfoResponseInit() took into the
  /// own document: one record per child of `data\param\prm_hardware\net_card`, read from `item0`,
  /// `item1`, ... as TermNetworkCardInfo says. `count`: the room in records on entry, the records
  /// filled on return. A device that lacks a required key is left out and its record reused by the
  /// next. PTC_ERR_PARAM for null `records` or a zero `count`; PTC_ERR_NODE when the list has no
  /// entry; PTC_ERR_BUFFER, nothing filled and `count` unchanged, when it has more entries than
  /// `count`; else the status of the last counted read (PTC_OK, PTC_ERR_PATH, PTC_ERR_BUFFER).
  int32_t GetTermNetworkCrdResponseParam(TermNetworkCardInfo* records, uint32_t& count);

  // ---- Policies ----
  /// Writes item `item` of the browser policy (`data\param\prm_ie\item<item>`, numbered from 1)
  /// from `info` into the working document. Item 1 starts the message: it discards the working
  /// document and writes the envelope for `cmd` and the section `prm_ie`; later items add to it, so
  /// write 1, 2, ... in order and collect the message with GetProtocolBuf(). The keys are those of
  /// IEParamInfo. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the text would pass
  /// varo::kMaxTextUnits units.
  int32_t SetIEItemParam(int32_t cmd, uint32_t item, const IEParamInfo* info);
  /// Reads item `item` (`data\param\prm_ie\item<item>`) of the working document into `info`, key by
  /// key as IEParamInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when the
  /// item is absent or its `user` is absent, empty or too long; the fields read before the key that
  /// ended the read are filled, the rest keep what they held.
  int32_t GetIEParam(uint32_t item, IEParamInfo* info);
  /// Writes item `item` of the desktop policy (`data\param\prm_desktop\item<item>`, numbered from
  /// 1) from `info` into the working document. Item 1 starts the message: it discards the working
  /// document and writes the envelope for `cmd` and the section `prm_desktop`; later items add to
  /// it, so write 1, 2, ... in order and collect the message with GetProtocolBuf(). The keys are
  /// those of DesktopParamInfo. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the
  /// text would pass varo::kMaxTextUnits units.
  int32_t SetDesktopItemParam(int32_t cmd, uint32_t item, const DesktopParamInfo* info);
  /// Reads item `item` (`data\param\prm_desktop\item<item>`) of the working document into `info`,
  /// key by key as DesktopParamInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING
  /// when the item is absent or its `user` is absent, empty or too long; the fields read before the
  /// key that ended the read are filled, the rest keep what they held.
  int32_t GetDesktopParam(uint32_t item, DesktopParamInfo* info);
  /// Writes item `item` of the user accounts (`data\param\prm_user\item<item>`, numbered from 1)
  /// from `info` into the working document. Item 1 starts the message: it discards the working
  /// document and writes the envelope for `cmd` and the section `prm_user`; later items add to it,
  /// so write 1, 2, ... in order and collect the message with GetProtocolBuf(). The keys are those
  /// of UserParamInfo. It empties `new_name` in the caller's record when `b_mdy_name` is 0, and
  /// `pwd` when `b_mdy_pwd` is 0, before writing them. PTC_OK; PTC_ERR_PARAM for a null `info`;
  /// PTC_ERR_MEMORY when the text would pass varo::kMaxTextUnits units.
  int32_t SetUserItemParam(int32_t cmd, uint32_t item, UserParamInfo* info);
  /// Reads item `item` (`data\param\prm_user\item<item>`) of the working document into `info`, key
  /// by key as UserParamInfo says. `new_name` and `pwd` are read only when their flags are set,
  /// else emptied. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when the item is absent
  /// or its `user` is absent, empty or too long, or when `b_mdy_name` is set and `new_name` is
  /// absent, empty or too long, or `b_mdy_pwd` is set and `pwd` is absent or too long; the fields
  /// read before the key that ended the read are filled, the rest keep what they held.
  int32_t GetUserParam(uint32_t item, UserParamInfo* info);
  /// Builds the remote desktop message in the working document: discards it, writes the envelope
  /// for `cmd` and the keys of `info` below `data\param\prm_vnc` (VncParamInfo). Collect it with
  /// GetProtocolBuf(). PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the text would
  /// pass varo::kMaxTextUnits units.
  int32_t SetVncParam(int32_t cmd, const VncParamInfo* info);
  /// Reads `data\param\prm_vnc` of the working document into `info`, key by key as VncParamInfo
  /// says. `vnc_password` is read only when `b_password` is set, else emptied. PTC_OK;
  /// PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when `b_password` is set and `vnc_password`
  /// is absent, empty or too long; the fields read before the key that ended the read are filled.
  int32_t GetVncParam(VncParamInfo* info);
  /// Builds the disk write protection message in the working document: discards it, writes the
  /// envelope for `cmd` and the keys of `info` below `data\param\prm_disk` (EWFInfo). Collect it
  /// with GetProtocolBuf(). PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the text
  /// would pass varo::kMaxTextUnits units.
  int32_t SetDskCtrlParam(int32_t cmd, const EWFInfo* info);
  /// Reads `data\param\prm_disk` of the working document into `info`, key by key as EWFInfo says.
  /// PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when a key is absent or too long, or
  /// `safe_vol` is empty; the fields read before the key that ended the read are filled.
  int32_t GetDskCtrlParam(EWFInfo* info);
  /// Builds the USB control message in the working document: discards it, writes the envelope for
  /// `cmd` and the keys of `info` below `data\param\prm_usb` (usbInfo: `type`, then
  /// `info->items[0]` to `items[count - 1]` as `item0`, ...). Collect it with GetProtocolBuf().
  /// PTC_OK; PTC_ERR_PARAM for a null `info` or a `count` above 10 (TooManyEntries, with the
  /// count and the limit); PTC_ERR_MEMORY when the text would pass varo::kMaxTextUnits units.
  int32_t SetUsbCtrlParam(int32_t cmd, const usbInfo* info);
  /// Reads `data\param\prm_usb` of the working document into `info`, key by key as usbInfo says.
  /// The devices are read from `item0` on until one has no `DevName`, at most 10, and `count` says
  /// how many. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when `type` is absent or
  /// too long; PTC_ERR_ITEM when a device has `DevName` but lacks a number (the devices before it
  /// are filled); the fields read before the key that ended the read are filled.
  int32_t GetUsbCtrlParam(usbInfo* info);
  /// Writes item `item` of the network settings (`data\param\prm_net\item<item>`, numbered from 1)
  /// from `info` into the working document. Item 1 starts the message: it discards the working
  /// document and writes the envelope for `cmd` and the section `prm_net`; later items add to it,
  /// so write 1, 2, ... in order and collect the message with GetProtocolBuf(). The keys are those
  /// of NetworkParamInfo. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the text
  /// would pass varo::kMaxTextUnits units.
  int32_t SetNetworkItemParam(int32_t cmd, uint32_t item, const NetworkParamInfo* info);
  /// Reads item `item` (`data\param\prm_net\item<item>`) of the working document into `info`, key
  /// by key as NetworkParamInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when
  /// the item is absent, or a key other than `b_status` is absent or too long, or `mac` or
  /// `net_name` is empty; the fields read before the key that ended the read are filled, the rest
  /// keep what they held.
  int32_t GetNetworkParam(uint32_t item, NetworkParamInfo* info);
  /// Writes item `item` of the program control (`data\param\prm_program\item<item>`, numbered from
  /// 1) from `info` into the working document. Item 1 starts the message: it discards the working
  /// document and writes the envelope for `cmd` and the section `prm_program`; later items add to
  /// it, so write 1, 2, ... in order and collect the message with GetProtocolBuf(). The keys are
  /// those of ProgramCtrlParamInfo. The key `user` is always written as the literal for
  /// non-administrators. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the text
  /// would pass varo::kMaxTextUnits units.
  int32_t SetProgCtlItemParam(int32_t cmd, uint32_t item, const ProgramCtrlParamInfo* info);
  /// The same item as the overload with a record, from separate values: the file and directory
  /// lists `fileList` and `dirList` are NUL-terminated ANSI text of at most 4,095 bytes each
  /// (converted to wide text), `b_control` is written as a boolean ("b"). PTC_ERR_PARAM for a null
  /// list, or a list that does not convert into the record's 4,096 units; PTC_ERR_MEMORY when the
  /// text would pass varo::kMaxTextUnits units.
  int32_t SetProgCtlItemParam(int32_t cmd, uint32_t item, uint8_t mem_list, bool b_control,
                              const char* fileList, const char* dirList);
  /// Reads item `item` (`data\param\prm_program\item<item>`) of the working document into `info`,
  /// key by key as ProgramCtrlParamInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`;
  /// PTC_ERR_MISSING when the item is absent, its `user` is absent, empty or too long, or
  /// `mem_list` or `b_control` is absent or too long; the fields read before the key that ended the
  /// read are filled, the rest keep what they held.
  int32_t GetProgCtrlParam(uint32_t item, ProgramCtrlParamInfo* info);
  /// Reads item `item` like GetProgCtrlParam(), into separate values: `mem_list` (its low 8 bits),
  /// `b_control`, and the two lists as NUL-terminated ANSI text into `fileList` and `dirList`,
  /// caller buffers of at least 4,096 bytes each, the NUL included. PTC_ERR_PARAM for a null
  /// buffer, or a list whose ANSI bytes do not fit 4,096 bytes; else the statuses of
  /// GetProgCtrlParam(); the values are written only on PTC_OK.
  int32_t GetProgCtlParam(uint32_t item, uint8_t& mem_list, bool& b_control, char* fileList,
                          char* dirList);
  /// Builds the display settings message in the working document: discards it, writes the envelope
  /// for `cmd` and the keys of `info` below `data\param\prm_display` (DisplayCfgInfo). Collect it
  /// with GetProtocolBuf(). PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the text
  /// would pass varo::kMaxTextUnits units.
  int32_t SetDisplayParam(int32_t cmd, const DisplayCfgInfo* info);
  /// Reads `data\param\prm_display` of the working document into `info`, key by key as
  /// DisplayCfgInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when a key is
  /// absent or too long; the fields read before the key that ended the read are filled.
  int32_t GetDisplayParam(DisplayCfgInfo* info);
  /// Builds the firewall settings message in the working document: discards it, writes the envelope
  /// for `cmd` and the keys of `info` below `data\param\prm_firewall` (FirewallParamInfo). Collect
  /// it with GetProtocolBuf(). PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when the
  /// text would pass varo::kMaxTextUnits units.
  int32_t SetFirewallParam(int32_t cmd, const FirewallParamInfo* info);
  /// Reads `data\param\prm_firewall` of the working document into `info`, key by key as
  /// FirewallParamInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when
  /// `b_firewall` is absent or too long; the fields read before the key that ended the read are
  /// filled.
  int32_t GetFirewallParam(FirewallParamInfo* info);
  /// Writes item `item` of the control panel policy (`data\param\prm_control_panel\item<item>`,
  /// numbered from 1) from `info` into the working document. Item 1 starts the message: it discards
  /// the working document and writes the envelope for `cmd` and the section `prm_control_panel`;
  /// later items add to it, so write 1, 2, ... in order and collect the message with
  /// GetProtocolBuf(). The keys are those of ControlPanelParamInfo. PTC_OK; PTC_ERR_PARAM for a
  /// null `info`; PTC_ERR_MEMORY when the text would pass varo::kMaxTextUnits units.
  int32_t SetCtlPanelItemParam(int32_t cmd, uint32_t item, const ControlPanelParamInfo* info);
  /// Reads item `item` (`data\param\prm_control_panel\item<item>`) of the working document into
  /// `info`, key by key as ControlPanelParamInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`;
  /// PTC_ERR_MISSING when the item is absent or its `user` is absent, empty or too long; the fields
  /// read before the key that ended the read are filled, the rest keep what they held.
  int32_t GetCtlPnlParam(uint32_t item, ControlPanelParamInfo* info);
  /// Writes item `item` of the desktop links (`data\param\prm_desktop_link\item<item>`, numbered
  /// from 1) from `info` into the working document. Item 1 starts the message: it discards the
  /// working document and writes the envelope for `cmd` and the section `prm_desktop_link`; later
  /// items add to it, so write 1, 2, ... in order and collect the message with GetProtocolBuf().
  /// The keys are those of DesktopLinkParamInfo. PTC_OK; PTC_ERR_PARAM for a null `info`;
  /// PTC_ERR_MEMORY when the text would pass varo::kMaxTextUnits units.
  int32_t SetDesktopLinkParam(int32_t cmd, uint32_t item, const DesktopLinkParamInfo* info);
  /// Reads item `item` (`data\param\prm_desktop_link\item<item>`) of the working document into
  /// `info`, key by key as DesktopLinkParamInfo says. `context` is emptied before it is read.
  /// PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_ITEM when the item is absent or its
  /// `Link_type` or `name` is absent or too long; the fields read before the key that ended the
  /// read are filled, the rest keep what they held.
  int32_t GetDesktopLinkParam(uint32_t item, DesktopLinkParamInfo* info);
  /// Writes item `item` of the start menu policy (`data\param\prm_start_menu\item<item>`, numbered
  /// from 1) from `info` into the working document. Item 1 starts the message: it discards the
  /// working document and writes the envelope for `cmd` and the section `prm_start_menu`; later
  /// items add to it, so write 1, 2, ... in order and collect the message with GetProtocolBuf().
  /// The keys are those of StartMenuParamInfo. PTC_OK; PTC_ERR_PARAM for a null `info`;
  /// PTC_ERR_MEMORY when the text would pass varo::kMaxTextUnits units.
  int32_t SetStMenuItemParam(int32_t cmd, uint32_t item, const StartMenuParamInfo* info);
  /// Reads item `item` (`data\param\prm_start_menu\item<item>`) of the working document into
  /// `info`, key by key as StartMenuParamInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`;
  /// PTC_ERR_MISSING when the item is absent or its `user` is absent, empty or too long; the fields
  /// read before the key that ended the read are filled, the rest keep what they held.
  int32_t GetStMenuParam(uint32_t item, StartMenuParamInfo* info);

  // ---- Remote operations ----
  /// Builds the remote shutdown (CMD_SHUTDOWN) in the working document: discards it, writes the
  /// envelope and the keys of `info` directly below `data\param` (RmtShutDownParam; `execmd` is not
  /// written). Collect it with GetProtocolBuf(). PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY
  /// when memory runs out.
  int32_t SetRmtShutDownParam(const RmtShutDownParam* info);
  /// Reads `data\param` of the working document into `info`, key by key as RmtShutDownParam says.
  /// PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when `type`, `confirm` or `delay` is
  /// absent or too long; the fields read before the key that ended the read are filled.
  int32_t GetRmtShutDownParam(RmtShutDownParam* info);
  /// Reads the on-screen message of the working document into `info` (keys `length` and `content`
  /// directly below `data\param`); `content` is read only when `length` is not 0. PTC_ERR_PARAM for
  /// a null `info`; PTC_ERR_MISSING when `length`, or `content` with a nonzero `length`, is absent
  /// or too long (999 units at most).
  int32_t GetRmtSendMsgParam(RmtSendMsgParam* info);
  /// Reads the new terminal name of a rename command (key `name` directly below `data\param` of the
  /// working document) into `name`, unescaped, with a NUL; `capacity` counts units, the NUL
  /// included. PTC_ERR_PARAM for a null `name`; PTC_ERR_MISSING when the key is absent or the name
  /// needs `capacity` units or more.
  int32_t GetModifyTermNameParam(varo::WChar* name, uint32_t capacity);
  /// Builds the software update command in the working document: discards it, writes the envelope
  /// for `cmd` and the keys of `info` directly below `data\param` (UpdateCmdParam). Collect it with
  /// GetProtocolBuf(). PTC_ERR_PARAM for a null `info`; PTC_ERR_MEMORY when memory runs out.
  int32_t SetSWUpdateParam(int32_t cmd, const UpdateCmdParam* info);
  /// Reads `data\param` of the working document into `info`, key by key as UpdateCmdParam says.
  /// PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when a key is absent or too long; the
  /// fields read before the key that ended the read are filled.
  int32_t GetSWUpdateParam(UpdateCmdParam* info);
  /// Builds the software update reply in the working document (it discards it): the envelope for
  /// `cmd` with the result code `result`, and the key `status` below `data\param`; writes its
  /// bytes. `buffer`, `length`: the message's bytes out, as CPtcParse::SerializeAnsi() writes them
  /// (capacity in bytes on entry, bytes written with the NUL on PTC_OK; PTC_ERR_BUFFER and the
  /// 4-byte size word when they do not fit). PTC_ERR_PARAM for a null `buffer` or a zero `length`
  /// (nothing built).
  int32_t SetUpdateReplyParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result,
                              uint32_t status);
  /// Parses a software update reply (`text`, NUL-terminated; `length` only tested against 0) into
  /// the own document and reads its result code into `result` and its `status` into `status`.
  /// PTC_ERR_PARAM for a null `text` or a zero `length`; PTC_ERR_NODE when the text is not well
  /// formed or has no `result`; PTC_ERR_PATH when `status` is absent, PTC_ERR_BUFFER when it is too
  /// long (`result` is read either way).
  int32_t GetSWUpdateResult(const varo::WChar* text, uint32_t length, int32_t& result,
                            int32_t& status);
  /// Writes item `item` of the terminal emulation entries (`data\param\prm_emul\item<item>`,
  /// numbered from 1) from `info` into the working document, as the policy builders do (item 1
  /// starts the message). With a nonzero `sectionOnly` it writes no item: item 1 then starts a
  /// message with an empty `prm_emul` and other items do nothing (`info` may be null).
  /// PTC_ERR_PARAM for a null `info` with a zero `sectionOnly`; PTC_ERR_MEMORY when the text would
  /// pass varo::kMaxTextUnits units.
  int32_t SetTelnetItemsParam(int32_t cmd, uint32_t item, int32_t sectionOnly,
                              const TelnetDataInfo* info);
  /// Reads item `item` (`data\param\prm_emul\item<item>`) of the working document into `info`, key
  /// by key as TelnetDataInfo says. PTC_OK; PTC_ERR_PARAM for a null `info`; PTC_ERR_MISSING when
  /// the item is absent or its `name` or `file` is absent or too long; the fields read before the
  /// key that ended the read are filled, the rest keep what they held.
  int32_t GetTelParam(uint32_t item, TelnetDataInfo* info);
  /// Empties `names`, then appends the `name` of every item of `data\param\<section>` of the
  /// working document (`item1`, `item2`, ..., as many as the section has children). PTC_OK with an
  /// empty list when the section is absent. PTC_ERR_PARAM for a null `names`; PTC_ERR_MISSING when
  /// an item lacks its `name` or it has 256 units or more (the list is emptied again).
  int32_t GetTelnetItemsParam(varo::WString section, varo::WStringArray* names);
  /// Builds one page of the process list (CMD_PROCESS_LIST) in the own document: `count` records of
  /// `list` from `position`, as `item0`, `item1`, ... (ProcessInfo), and writes its bytes;
  /// `position` moves past them on PTC_OK and stays where it was otherwise, so the same page can be
  /// sent again with a larger buffer. `buffer`, `length`: the message's bytes out, as
  /// CPtcParse::SerializeAnsi() writes them (capacity in bytes on entry, bytes written with the NUL
  /// on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word when they do not fit). PTC_ERR_PARAM for a
  /// null `buffer`, a zero `length`, or a null `list` or null record among the page's;
  /// PTC_ERR_CONVERT when the page runs past the end of `list`.
  int32_t SetTermProcessParam(char* buffer, uint32_t& length, const varo::PtrList* list,
                              uint32_t& position, uint32_t count);
  /// Parses one page of the process list (`text`, NUL-terminated; `length` only tested against 0)
  /// into the own document and reads one record per child of `data\param` into `records`
  /// (ProcessInfo). `count`: the room in records on entry, the records filled on return; an entry
  /// without `pro_name` or `pid` is left out, its record reused. PTC_ERR_PARAM for a null `text` or
  /// `records`, or a zero `length` or `count`; PTC_ERR_NODE when the text is not well formed, has
  /// no `cmd` or holds no entry; PTC_ERR_CMD for another code than CMD_PROCESS_LIST;
  /// PTC_ERR_BUFFER, nothing filled and `count` unchanged, for more entries than `count`
  /// (CountChildren() then tells how many).
  int32_t GetAllProcessParam(const varo::WChar* text, uint32_t length, ProcessInfo* records,
                             uint32_t& count);
  /// Reads the process id of a kill command (key `pid` directly below `data\param` of the working
  /// document) into `pid`, written only on PTC_OK. PTC_ERR_MISSING when `pid` is absent, empty or
  /// too long.
  int32_t GetKillProcessParam(uint32_t& pid);
  /// Builds a template request in the working document: discards it, writes the envelope for
  /// CMD_TERM_QUERY and an empty branch at `data\param\<path>` (`path` NUL-terminated; `length`
  /// only tested against 0). Collect it with GetProtocolBuf(). PTC_ERR_PARAM, the document
  /// untouched, for a null `path`, a zero `length` or a path that is not made of XML names
  /// (NotAName); PTC_ERR_MEMORY when memory runs out.
  int32_t SetTemplateRequestParam(const varo::WChar* path, uint32_t length);
  /// Empties `users`, then appends the `user` of every item of `data\param\<section>` of the
  /// working document (`item1`, `item2`, ...). PTC_OK with an empty list when the section is
  /// absent; an empty `user` is taken as it is. PTC_ERR_PARAM for a null `users`;
  /// PTC_ERR_MISSING when an item's `user` is absent or has 256 units or more (the list is
  /// emptied again).
  int32_t GetRequestUsers(varo::WString section, varo::WStringArray* users);
  /// Empties `macs`, then appends the `mac` of every item of `data\param\<section>` of the working
  /// document (`item1`, `item2`, ...). PTC_OK with an empty list when the section is absent, and
  /// when an item lacks its `mac` (the list is then emptied again). PTC_ERR_PARAM for a null
  /// `macs`.
  int32_t GetRequestMacs(varo::WString section, varo::WStringArray* macs);

  /// @name Builders of the messages the library reads
  /// Each writes what its reader reads back value for value, and refuses with
  /// PTC_ERR_PARAM, the document untouched and LastDiagnostic() naming the
  /// value, a text the reader could not take whole (too long for its
  /// capacity, empty where required, a MAC address of other than 17 units:
  /// TooLong, Empty, WrongLength) or would not give back as it is (a NUL
  /// inside, half a surrogate pair, a character the ANSI code page lacks,
  /// entity text such as "&amp;" that the read takes for its character:
  /// NotCarried, with the offset of the first unit concerned).
  /// Those that return ANSI bytes keep the size contract of GetProtocolBuf()
  /// (PTC_ERR_BUFFER with the size needed in the first 4 bytes).
  /// @{

  /// The terminal heartbeat (CMD_HEARTBEAT) in the own document, as ANSI bytes
  /// into `buffer` (`length`: its capacity in bytes on entry, the bytes written
  /// with the NUL on success): the mirror of GetHeartBeatInfo(). `manu` and
  /// `type` take at most 9 units, `sn` 19, `mac` 17; the first three must not
  /// be empty. Not under the object's lock: no thread may read heartbeats on
  /// this object meanwhile. PTC_ERR_PARAM also for a null pointer or a zero
  /// capacity, and for values whose escaped message would pass the 511
  /// units its reader converts (TooLarge, naming the value that weighs most:
  /// `<` and `>` take 8 units each on the wire, `&` 5, the quotes 6).
  int32_t SetHeartBeatParam(char* buffer, uint32_t& length, const varo::WChar* manu,
                            const varo::WChar* type, const varo::WChar* sn, const varo::WChar* mac);
  /// SetHeartBeatParam() of NUL-terminated texts in the ANSI code page;
  /// PTC_ERR_PARAM also for bytes that do not convert back to themselves (an
  /// invalid sequence: NotCarried, `value` the offset of the first byte that
  /// differs); PTC_ERR_MEMORY when their conversion cannot allocate.
  int32_t SetHeartBeatParam(char* buffer, uint32_t& length, const char* manu, const char* type,
                            const char* sn, const char* mac);
  /// The base data answer (CMD_TERM_QUERY, result 0) in the own document, as
  /// ANSI bytes: the mirror of GetTermBaseInfoResponseParam(). PTC_ERR_PARAM
  /// also for a null pointer or a zero capacity.
  int32_t SetTermBaseInfoResponseParam(char* buffer, uint32_t& length, const TermBaseInfo* info);
  /// The installed-software answer (CMD_SW_INFO, result 0) in the own
  /// document with the `count` records as item0 to item<count - 1>, as ANSI
  /// bytes: the mirror of GetTermSWInfoResponseParam(). PTC_ERR_PARAM also for
  /// null records, no records or a zero capacity.
  int32_t SetTermSWInfoResponseParam(char* buffer, uint32_t& length, const tagTermSWInfo* records,
                                     uint32_t count);
  /// The hardware answer (CMD_TERM_QUERY, result 0) in the own document, as
  /// ANSI bytes: each class's records as its items 0 to count - 1, a class
  /// without records left out (its read then finds no entries); the mirror of
  /// TermHWInfoResponseInit() and the seven class reads. PTC_ERR_PARAM also
  /// for a null `info`, a class with a count but no records, or a zero
  /// capacity.
  int32_t SetTermHWInfoResponseParam(char* buffer, uint32_t& length, const TermHWInfo* info);
  /// The terminal search request to the relay server: a new message `cmd` in
  /// the working document with "term_type" and "time": the mirror of
  /// CSrvProtocol::GetSearchCmdParam(). PTC_ERR_PARAM for a type above 3 or a
  /// time of 0, which the server would refuse.
  int32_t SetSearchCmdParam(int32_t cmd, uint32_t termType, uint32_t time);
  /// The synchronisation request to the relay server: a new message `cmd` in
  /// the working document with "dbid": the mirror of
  /// CSrvProtocol::GetTermSyncCmdParam().
  int32_t SetTermSyncCmdParam(int32_t cmd, uint32_t dbid);
  /// The kill command: a new message `cmd` in the working document holding
  /// "pid": the mirror of GetKillProcessParam(). PTC_OK, or PTC_ERR_MEMORY.
  int32_t SetKillProcessParam(int32_t cmd, uint32_t pid);
  /// The on-screen message: a new message `cmd` in the working document with
  /// "length" and "content" (at most 999 units): the mirror of
  /// GetRmtSendMsgParam() (which reads the content only when the length is
  /// not 0). PTC_ERR_PARAM also for a null `info`.
  int32_t SetRmtSendMsgParam(int32_t cmd, const RmtSendMsgParam* info);
  /// The rename command: a new message `cmd` in the working document holding
  /// "name": the mirror of GetModifyTermNameParam(). PTC_ERR_PARAM for a null
  /// or empty name, and for one its reader would not give back as it is
  /// (NotCarried).
  int32_t SetModifyTermNameParam(int32_t cmd, const varo::WChar* name);
  /// The users (at most 255 units each) of a policy list, as items 1 to n of
  /// `section` each holding "user", in the message under construction in the
  /// working document: the mirror of GetRequestUsers(). PTC_ERR_PARAM for a
  /// null list, or a section that is not a path of XML names (empty, "x/>",
  /// a NUL inside: NotAName); a document without message envelope is noted
  /// in the diagnostic.
  int32_t SetRequestUsersParam(const varo::WString& section, const varo::WStringArray* users);
  /// SetRequestUsersParam() for MAC addresses ("mac", exactly 17 units each):
  /// the mirror of GetRequestMacs().
  int32_t SetRequestMacsParam(const varo::WString& section, const varo::WStringArray* macs);
  /// The destination list `data\dest` of the message under construction in the
  /// working document, replacing any it holds, before or after its
  /// parameters: one child per terminal number, `type` in the list's type
  /// attribute (hexadecimal), as CSrvProtocol::GetAllDest() and GetDest read
  /// them. PTC_ERR_PARAM for a null or empty list; PTC_ERR_PATH when the
  /// document holds no message (no data element).
  int32_t SetDestParam(uint8_t type, const varo::DWordArray* terminals);
  /// SetDestParam() for address ranges: pairs of IPv4 addresses in network
  /// byte order (as CSrvProtocol::GetIPSeg() gives them), each pair within
  /// one 24-bit network, written as dotted text. PTC_ERR_PARAM also for an
  /// odd number of addresses or a pair across networks.
  int32_t SetDestRangeParam(uint8_t type, const varo::DWordArray* addresses);
  /// @}

  /// GetProtocolBuf() into a string that grows to fit: the message's ANSI
  /// bytes without the NUL, so that no caller retries on PTC_ERR_BUFFER.
  /// PTC_ERR_MEMORY when memory runs out (or the message passes
  /// varo::kMaxMessageBytes); `bytes` is then empty.
  int32_t GetProtocolBuf(std::string& bytes);
};

#endif  // VARO_CLT_PROTOCOL_H
