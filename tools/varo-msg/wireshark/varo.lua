-- Wireshark dissector of the VARO protocol (Wireshark 4.0 or later, Lua 5.2).
--
-- This is the template of the dissector that `varo-msg catalogue --lua`
-- writes: the generator replaces the CATALOGUE line below by the library's
-- catalogue of messages (names, titles, command codes, directions, the
-- blocks of keys and the rows of their tables, the status codes, the
-- character references its reads resolve). Everything here is generic: the
-- framing of messages in TCP streams and UDP datagrams, the XML walk, the
-- code page decoding, and the choice of the catalogue entry that reads a
-- message best, as varo-msg makes it. Nothing here names a message.
--
-- Messages are found by content on any TCP or UDP port (an XML declaration
-- followed by the root element), or on the ports set in the preferences.
-- A message ends at its terminating NUL; a 4-byte little-endian size word
-- may come before it.

local CATALOGUE = {} -- @VARO_CATALOGUE@

---------------------------------------------------------------- Limits

-- Elements read of one message; beyond them the rest is not read (memory
-- stays bounded on hostile input).
local MAX_ELEMENTS = 200000
-- Depth to which the tree is read, as varo-msg reads it; deeper elements
-- are leaves without a value.
local MAX_DEPTH = 64
-- Depth to which the parameter tree is shown (Wireshark bounds the depth of
-- its own tree).
local MAX_SHOWN_DEPTH = 20
-- How far into a message the content detection looks for the root.
local MAX_DECLARATION = 256

---------------------------------------------------------------- Helpers

local function split(path)
  local out = {}
  if path == nil or path == false or path == "" then return out end
  for part in (path .. "\\"):gmatch("(.-)\\") do out[#out + 1] = part end
  return out
end

local function join(parts, from, to)
  return table.concat(parts, "\\", from or 1, to or #parts)
end

local function utf8_char(cp)
  if cp < 0 or cp > 0x10FFFF or (cp >= 0xD800 and cp <= 0xDFFF) then cp = 0xFFFD end
  if cp < 0x80 then return string.char(cp) end
  if cp < 0x800 then
    return string.char(0xC0 + math.floor(cp / 0x40), 0x80 + cp % 0x40)
  end
  if cp < 0x10000 then
    return string.char(0xE0 + math.floor(cp / 0x1000), 0x80 + math.floor(cp / 0x40) % 0x40,
                       0x80 + cp % 0x40)
  end
  return string.char(0xF0 + math.floor(cp / 0x40000), 0x80 + math.floor(cp / 0x1000) % 0x40,
                     0x80 + math.floor(cp / 0x40) % 0x40, 0x80 + cp % 0x40)
end

-- UTF-16 units of a UTF-8 text: what the library's capacities count.
local function utf16_units(s)
  local chars = select(2, s:gsub("[^\128-\191]", ""))
  local pairs_ = select(2, s:gsub("[\240-\247]", ""))
  return chars + pairs_
end

local function le32(s, i)
  local a, b, c, d = s:byte(i, i + 3)
  return a + b * 0x100 + c * 0x10000 + d * 0x1000000
end

local function plural(n, one, many)
  return n .. " " .. (n == 1 and one or many)
end

---------------------------------------------------------------- The catalogue

local ROOT = CATALOGUE.root
local ENVELOPE = CATALOGUE.envelope
local PARAM_PARTS = split(CATALOGUE.param_path) -- data, param
local MESSAGES = CATALOGUE.messages

local STATUS_NAMES, STATUS_TEXTS = {}, {}
for _, s in ipairs(CATALOGUE.statuses) do
  STATUS_NAMES[s[1]] = s[2]
  STATUS_TEXTS[s[1]] = s[3]
end

-- Named references: an exact match first, else the first one that matches
-- ignoring ASCII case, in the library's order.
local ENTITIES, ENTITIES_ANY_CASE = {}, {}
for _, e in ipairs(CATALOGUE.entities) do
  ENTITIES[e[1]] = e[2]
  local lower = e[1]:lower()
  if ENTITIES_ANY_CASE[lower] == nil then ENTITIES_ANY_CASE[lower] = e[2] end
end

-- The name of the destination list's element.
local DEST_NAME
for _, e in ipairs(MESSAGES) do
  for _, b in ipairs(e.blocks) do
    b.parts = split(b.section)
    b.any_section = b.section == false
    b.items = b.layout == "items1" or b.layout == "items0"
    if b.rows then
      b.by_key = {}
      for _, row in ipairs(b.rows) do
        if b.by_key[row.key] == nil then b.by_key[row.key] = row end
      end
    end
    if b.root == "data" and b.layout == "any" and DEST_NAME == nil then DEST_NAME = b.section end
  end
end

---------------------------------------------------------------- Protocol, fields, preferences

local varo = Proto("varo", "VARO Protocol")

local result_names = {}
for code, name in pairs(STATUS_NAMES) do result_names[code] = name end

local F = {
  size = ProtoField.uint32("varo.size", "Size word", base.DEC),
  encoding = ProtoField.string("varo.encoding", "Encoding"),
  ver = ProtoField.string("varo.ver", "Version"),
  cmd = ProtoField.int32("varo.cmd", "Command code", base.DEC),
  name = ProtoField.string("varo.name", "Message"),
  title = ProtoField.string("varo.title", "Title"),
  direction = ProtoField.string("varo.direction", "Direction"),
  caller_code = ProtoField.bool("varo.caller_code", "Code chosen by the caller"),
  operations = ProtoField.string("varo.operations", "Operations"),
  result = ProtoField.int32("varo.result", "Result", base.DEC, result_names),
  result_name = ProtoField.string("varo.result.name", "Result name"),
  items = ProtoField.uint32("varo.items", "Items", base.DEC),
  dest_list = ProtoField.none("varo.dest.list", "Destinations"),
  dest_type = ProtoField.string("varo.dest.type", "Destination type"),
  dest_count = ProtoField.uint32("varo.dest.count", "Destination count", base.DEC),
  dest = ProtoField.string("varo.dest", "Destination"),
  params = ProtoField.none("varo.params", "Parameters"),
  param = ProtoField.none("varo.param", "Parameter"),
  param_path = ProtoField.string("varo.param.path", "Path"),
  param_type = ProtoField.string("varo.param.type", "Type"),
  param_value = ProtoField.string("varo.param.value", "Value"),
  param_field = ProtoField.string("varo.param.field", "Record field"),
  part = ProtoField.none("varo.data", "Data"),
  part_path = ProtoField.string("varo.data.path", "Path"),
  part_value = ProtoField.string("varo.data.value", "Value"),
}
local field_list = {}
for _, f in pairs(F) do field_list[#field_list + 1] = f end
varo.fields = field_list

local function expert_field(abbr, text, group, severity)
  return ProtoExpert.new("varo.expert." .. abbr, text, group, severity)
end
local E = {
  cut = expert_field("cut", "Message cut short", expert.group.MALFORMED, expert.severity.ERROR),
  malformed = expert_field("malformed", "Message not well formed", expert.group.MALFORMED,
                           expert.severity.ERROR),
  no_code = expert_field("no_code", "No command code", expert.group.PROTOCOL,
                         expert.severity.ERROR),
  other_message = expert_field("other_message", "Code of another message",
                               expert.group.PROTOCOL, expert.severity.ERROR),
  other_code = expert_field("other_code", "Message under another code than its own",
                            expert.group.PROTOCOL, expert.severity.ERROR),
  code = expert_field("code", "Command code does not travel as it reads", expert.group.PROTOCOL,
                      expert.severity.WARN),
  unknown_message = expert_field("unknown_message", "No catalogue entry reads the message",
                                 expert.group.UNDECODED, expert.severity.WARN),
  unknown_key = expert_field("unknown_key", "Key that no row reads", expert.group.UNDECODED,
                             expert.severity.WARN),
  missing = expert_field("missing", "Key absent: the read fails", expert.group.PROTOCOL,
                         expert.severity.ERROR),
  absent = expert_field("absent", "Key absent: the read takes its default",
                        expert.group.PROTOCOL, expert.severity.WARN),
  too_long = expert_field("too_long", "Value too long: the read fails", expert.group.PROTOCOL,
                          expert.severity.ERROR),
  replaced = expert_field("replaced", "Value too long: the read replaces it",
                          expert.group.PROTOCOL, expert.severity.WARN),
  size_word = expert_field("size_word", "Size word disagrees with the message",
                           expert.group.MALFORMED, expert.severity.WARN),
  oversize = expert_field("oversize", "Message larger than the largest allowed",
                          expert.group.MALFORMED, expert.severity.ERROR),
  skipped = expert_field("skipped", "Bytes that start no message", expert.group.MALFORMED,
                         expert.severity.WARN),
  deep = expert_field("deep", "Tree deeper than shown", expert.group.COMMENTS_GROUP,
                      expert.severity.NOTE),
}
local expert_list = {}
for _, e in pairs(E) do expert_list[#expert_list + 1] = e end
varo.experts = expert_list

-- The code pages that Wireshark decodes, by the names a declaration or
-- iconv gives them.
local CHARSETS = {
  gb2312 = ENC_GB18030, gbk = ENC_GB18030, gb18030 = ENC_GB18030, cp936 = ENC_GB18030,
  ms936 = ENC_GB18030, ["windows-936"] = ENC_GB18030, ["utf-8"] = ENC_UTF_8, utf8 = ENC_UTF_8,
  ["windows-1252"] = ENC_WINDOWS_1252, cp1252 = ENC_WINDOWS_1252,
  ["iso-8859-1"] = ENC_ISO_8859_1, latin1 = ENC_ISO_8859_1, ["us-ascii"] = ENC_ASCII,
}
local CHARSET_NAMES = {
  [ENC_GB18030] = "GB18030", [ENC_UTF_8] = "UTF-8", [ENC_WINDOWS_1252] = "Windows-1252",
  [ENC_ISO_8859_1] = "ISO-8859-1", [ENC_ASCII] = "ASCII",
}
local LIBRARY_CHARSET = CHARSETS[CATALOGUE.codepage:lower()] or ENC_GB18030

-- The code page preference: "declared" (the declaration's, else the
-- library's), or one for every message (tshark -o varo.codepage:gb18030).
local CODEPAGE_CHOICES = {
  {1, "declared", 0}, {2, "gb18030", ENC_GB18030}, {3, "utf-8", ENC_UTF_8},
  {4, "windows-1252", ENC_WINDOWS_1252}, {5, "iso-8859-1", ENC_ISO_8859_1},
}

varo.prefs.tcp_port = Pref.uint("TCP port", 0, "A TCP port whose traffic is always VARO (0: none; "
                                .. "messages are found by content on every port)")
varo.prefs.udp_port = Pref.uint("UDP port", 0, "A UDP port whose datagrams are always VARO (0: none)")
varo.prefs.codepage = Pref.enum("ANSI code page", 0, "How the bytes of a message are decoded: "
                                .. "as declared (else " .. CHARSET_NAMES[LIBRARY_CHARSET] .. "), "
                                .. "or in one code page", CODEPAGE_CHOICES, false)
varo.prefs.codes = Pref.string("Deployment codes", "", "The codes this deployment gives the "
                               .. "messages whose code the caller chooses, as varo-msg check "
                               .. "--codes has them: \"kill_process 41, browser_policy 21\"")
varo.prefs.max_size = Pref.uint("Largest message (bytes)", 16777216,
                                "A message without its end within this many bytes is shown cut")

---------------------------------------------------------------- Text

-- Resolves character references as the library's reads do: a name of at
-- most 9 ASCII units up to ';', numeric (decimal or hexadecimal) or named;
-- anything else stays as it is.
local function resolve_reference(name)
  if #name > 9 then return nil end
  local value
  local dec = name:match("^#(%d+)$")
  local hex = name:match("^#[xX](%x+)$")
  if dec then
    value = tonumber(dec)
  elseif hex then
    value = tonumber(hex, 16)
  else
    value = ENTITIES[name] or ENTITIES_ANY_CASE[name:lower()]
  end
  if value == nil or value == 0 then return nil end
  return utf8_char(value)
end

local function decode_references(s)
  if not s:find("&", 1, true) then return s end
  return (s:gsub("&([^;&\128-\255]*);", resolve_reference))
end

-- A parameter's value is escaped twice on the wire; its second escaping
-- undone in the order the library undoes it.
local SECOND_ESCAPES = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&apos;", "'"},
                        {"&quot;", '"'}}
local function parameter_value(s)
  if not s:find("&", 1, true) then return s end
  for _, pair in ipairs(SECOND_ESCAPES) do s = s:gsub(pair[1], pair[2]) end
  return s
end

---------------------------------------------------------------- Framing

-- The beginnings of a message: XML declaration or root, in ANSI (or UTF-8,
-- with or without its signature) or UTF-16LE (with or without a BOM).
local function widen(text)
  return (text:gsub(".", "%0\0"))
end
local STARTS = {}
for _, sig in ipairs({"<?xml", "<" .. ROOT}) do
  local declaration = sig == "<?xml"
  STARTS[#STARTS + 1] = {text = sig, width = 1, bom = 0, declaration = declaration}
  STARTS[#STARTS + 1] = {text = "\239\187\191" .. sig, width = 1, bom = 3, declaration = declaration}
  STARTS[#STARTS + 1] = {text = widen(sig), width = 2, bom = 0, declaration = declaration}
  STARTS[#STARTS + 1] = {text = "\255\254" .. widen(sig), width = 2, bom = 2,
                         declaration = declaration}
end
local END_TAG = {"</" .. ROOT .. ">", widen("</" .. ROOT .. ">")}

-- The message start at i: its width and the offset of its text, or nil and
-- whether the bytes up to the end are the beginning of one.
local function start_at(s, i)
  local rest = #s - i + 1
  local partial = false
  for _, st in ipairs(STARTS) do
    local t = st.text
    if rest >= #t then
      if s:sub(i, i + #t - 1) == t then return st.width, i + st.bom end
    elseif s:sub(i) == t:sub(1, rest) then
      partial = true
    end
  end
  return nil, partial
end

-- A size word at i (4 bytes little-endian, the message's bytes with its
-- NUL) that an ANSI message follows: its value, or nil and whether the
-- bytes up to the end may still become one.
local function size_word_at(s, i, max)
  local rest = #s - i + 1
  if rest < 4 then return nil, rest > 0 end
  local n = le32(s, i)
  if n < 6 or n > max then return nil, false end
  local width, partial = start_at(s, i + 4)
  if width == 1 then return n, false end
  return nil, partial and width == nil
end

-- The first message start from i; with `declared`, only the starts of a
-- declaration (a message's own root follows its declaration). The four
-- bytes before it are its size word only when they give its length
-- exactly: after junk or a cut message, any four bytes may look like one.
local function next_start(s, i, max, declared)
  local best
  for _, st in ipairs(STARTS) do
    if st.declaration or not declared then
      local p = s:find(st.text, i, true)
      if p and (best == nil or p < best) then best = p end
    end
  end
  if best and best - 4 >= i then
    local size = size_word_at(s, best - 4, max)
    if size and s:find("\0", best, true) == best + size - 1 then
      best = best - 4
    end
  end
  return best
end

-- The first place of `pattern` from i whose distance from i is a whole
-- number of units.
local function find_unit(s, pattern, i, width)
  local p = i
  while true do
    local q = s:find(pattern, p, true)
    if q == nil or (q - i) % width == 0 then return q end
    p = q + 1
  end
end

-- Where the message whose text starts at `text` ends, by what comes first
-- up to `limit`: its NUL, the end tag of its root, or the start of another
-- message. Returns the last byte of the message, the first byte after it
-- (and its NUL) and whether the next message ended it, or nil when nothing
-- in the bytes says it yet. Unless `final`, the NUL after the end tag is
-- waited for.
local function message_end(s, text, width, limit, max, final)
  local nul = find_unit(s, width == 1 and "\0" or "\0\0", text, width)
  local close = find_unit(s, END_TAG[width], text, width)
  local other = next_start(s, text + 1, max, true)
  if nul and nul > limit then nul = nil end
  if close and close > limit then close = nil end
  if other and other > limit then other = nil end
  local first = math.min(nul or math.huge, close or math.huge, other or math.huge)
  if first == math.huge then return nil end
  if first == other and first ~= nul then return other - 1, other, true end -- cut by the next one
  if first == close and first ~= nul then
    local stop = close + #END_TAG[width] - 1
    local tail = s:match(width == 1 and "^[\r\n]*" or "^[\r\n]?%z?[\r\n]?%z?", stop + 1)
    stop = stop + #tail
    if find_unit(s, width == 1 and "\0" or "\0\0", stop + 1, width) == stop + 1 then
      return stop, stop + 1 + width
    end
    if stop + width > #s and not final then return nil end
    return stop, stop + 1
  end
  return nul - 1, nul + width
end

-- Frames the message that starts at i. Returns a frame {first, body, stop,
-- next, width, size, problems}, or {more = n} when the bytes so far are the
-- beginning of one (n: how many more are known to be needed, or 0), or
-- {none = p} when no message starts at i (p: the next start, or nil). With
-- `final`, no more bytes will come.
local function frame_at(s, i, final, max)
  local size, maybe_size = size_word_at(s, i, max)
  local body = size and i + 4 or i
  local width, text = start_at(s, body)
  if width == nil then
    if not final and (text or maybe_size) then return {more = 0} end
    return {none = next_start(s, i + 1, max, false)}
  end
  local f = {first = i, body = text, width = width, size = size, problems = {}}
  local function problem(expert_field, words) f.problems[#f.problems + 1] = {expert_field, words} end
  if size then
    local expected = body + size - 1 -- the NUL, by the size word
    -- What the message itself says of its end comes first: a size word
    -- that is wrong never swallows what follows.
    local stop, after, by_next = message_end(s, text, 1, math.min(#s, expected), max, false)
    if stop and stop < expected - 1 then
      problem(E.size_word, "size word " .. size .. ", but the message ends after "
              .. (after - body) .. " bytes")
      f.stop, f.next, f.by_next = stop, after, by_next
      return f
    end
    if #s < expected then
      -- Asked for in steps that double what there is, so that a size word
      -- too large is found out as soon as the message's own end arrives.
      if not final then return {more = math.min(expected - #s, math.max(#s - i + 1, 4096))} end
    else
      f.stop, f.next = expected, expected + 1
      if s:byte(expected) == 0 then
        f.stop = expected - 1
      elseif s:byte(expected + 1) == 0 then
        f.next = expected + 2
        problem(E.size_word, "size word " .. size .. " counts the message without its NUL")
      end
      return f
    end
  end
  local limit = math.min(#s, i + max)
  f.stop, f.next, f.by_next = message_end(s, text, width, limit, max, final)
  if f.stop then return f end
  if not final and #s - i + 1 <= max then return {more = 0} end
  f.stop, f.next = limit, limit + 1
  if not final then problem(E.oversize, "no end within " .. max .. " bytes") end
  return f
end

---------------------------------------------------------------- The XML walk

-- The narrow view of a UTF-16LE text: one character a unit, markup as it
-- is, every unit outside ASCII as \255, so that one walk serves both widths.
local function narrow(s)
  return (s:gsub("(.)(.)", function(lo, hi)
    if hi == "\0" and lo:byte() < 0x80 then return lo end
    return "\255"
  end))
end

-- The end of the tag that starts at i ('>' outside quotes), or nil.
local function tag_end(v, i)
  while true do
    local j = v:find("[>\"']", i)
    if j == nil then return nil end
    local c = v:sub(j, j)
    if c == ">" then return j end
    local k = v:find(c, j + 1, true)
    if k == nil then return nil end
    i = k + 1
  end
end

local NAME = "^[ \t\r\n]*([^%z \t\r\n<>=\\/?!\"';]+)"

-- Walks the text v: elements with their places, children and text pieces;
-- what does not fit a document goes into `problems`, and `cut` says that
-- the text ends inside it.
local function parse_xml(v)
  local doc = {top = {}, problems = {}, count = 0}
  local stack = {}
  local pos, n = 1, #v
  local function problem(text) doc.problems[#doc.problems + 1] = text end
  while pos <= n do
    local lt = v:find("<", pos, true)
    local last = (lt or n + 1) - 1
    if last >= pos then
      local cur = stack[#stack]
      if cur then
        cur.text[#cur.text + 1] = {pos, last, false}
      elseif v:find("[^%z \t\r\n]", pos) and v:find("[^%z \t\r\n]", pos) <= last then
        problem("text outside the root element")
      end
    end
    if lt == nil then break end
    local c = v:sub(lt + 1, lt + 1)
    if c == "?" then
      local e = v:find("?>", lt + 2, true)
      if e == nil then doc.cut = true; break end
      if doc.decl == nil and doc.count == 0 then doc.decl = v:sub(lt, e + 1) end
      pos = e + 2
    elseif c == "!" then
      local e
      if v:sub(lt, lt + 3) == "<!--" then
        e = v:find("-->", lt + 4, true)
        if e then e = e + 2 end
      elseif v:sub(lt, lt + 8) == "<![CDATA[" then
        e = v:find("]]>", lt + 9, true)
        if e and stack[#stack] then
          local cur = stack[#stack]
          cur.text[#cur.text + 1] = {lt + 9, e - 1, true}
        end
        if e then e = e + 2 end
      else
        e = v:find(">", lt + 2, true)
      end
      if e == nil then doc.cut = true; break end
      pos = e + 1
    elseif c == "/" then
      local e = v:find(">", lt + 2, true)
      if e == nil then doc.cut = true; break end
      local name = v:match(NAME, lt + 2) or ""
      local k = #stack
      while k > 0 and stack[k].name ~= name do k = k - 1 end
      if k == 0 then
        problem("end tag </" .. name .. "> without its start")
      else
        for j = #stack, k + 1, -1 do
          problem("<" .. stack[j].name .. "> not ended")
          stack[j].last = lt - 1
          stack[j] = nil
        end
        stack[k].last = e
        stack[k].closed = true
        stack[k] = nil
      end
      pos = e + 1
    else
      local e = tag_end(v, lt + 1)
      if e == nil then doc.cut = true; break end
      if doc.count >= MAX_ELEMENTS then
        problem("more than " .. MAX_ELEMENTS .. " elements: the rest is not read")
        doc.truncated = true
        break
      end
      local name = v:match(NAME, lt + 1) or v:sub(lt + 1, lt + 1)
      local tag = v:sub(lt, e)
      local el = {name = name, first = lt, open_last = e, last = e, children = {}, text = {}}
      local t = tag:match("[ \t\r\n]type[ \t\r\n]*=[ \t\r\n]*\"([^\"]*)\"")
                or tag:match("[ \t\r\n]type[ \t\r\n]*=[ \t\r\n]*'([^']*)'")
      el.type_raw = t
      doc.count = doc.count + 1
      local parent = stack[#stack]
      if parent then
        parent.children[#parent.children + 1] = el
      else
        if #doc.top > 0 then problem("a second root element <" .. name .. ">") end
        doc.top[#doc.top + 1] = el
      end
      if v:sub(e - 1, e - 1) == "/" then
        el.closed = true
      else
        stack[#stack + 1] = el
      end
      pos = e + 1
    end
  end
  if #stack > 0 then
    doc.cut = true
    for j = #stack, 1, -1 do stack[j].last = n end
  end
  return doc
end

---------------------------------------------------------------- The message

-- The reader of one message's text: decodes a range of units of the view
-- into UTF-8, and reads elements into nodes as varo-msg reads them.
local function reader(tvb, body, width, charset)
  local r = {}
  function r.range(a, b)
    if b < a then return tvb(body - 1 + (a - 1) * width, 0) end
    return tvb(body - 1 + (a - 1) * width, (b - a + 1) * width)
  end
  -- Wireshark 4.0 gives a decoded text as long in bytes of UTF-8 as the
  -- bytes it decodes, which cuts any text that grows in UTF-8 (Chinese from
  -- GB18030 or UTF-16) short. So the decoding takes the bytes after the
  -- text too, as many as the text can grow by, and the text ends where the
  -- markup that follows it starts (no text holds that markup).
  local function decode(first, room, encoding, markup)
    room = math.min(room, tvb:len() - first)
    local t = tvb(first, room):string(encoding)
    local stop = t:find(markup, 1, true) or t:find("\0", 1, true)
    return stop and t:sub(1, stop - 1) or t
  end
  -- The text of the units a to b, followed in the message by `markup`.
  function r.text(a, b, markup)
    if b < a then return "" end
    local first = body - 1 + (a - 1) * width
    local length = (b - a + 1) * width
    if width == 2 then
      return decode(first, 2 * length + 2 * #markup, ENC_UTF_16 + ENC_LITTLE_ENDIAN, markup)
    end
    local high = select(2, tvb:raw(first, length):gsub("[\128-\255]", ""))
    if high == 0 then return tvb:raw(first, length) end
    -- A byte from 0x80 up gives at most 3 bytes of UTF-8.
    return decode(first, length + 2 * high + #markup, charset, markup)
  end
  -- An element's data: its text decoded, with CDATA as it is; none when it
  -- holds elements.
  function r.data(el)
    if #el.children > 0 then return "" end
    local parts = {}
    for _, piece in ipairs(el.text) do
      local t = r.text(piece[1], piece[2], piece[3] and "]]>" or "<")
      parts[#parts + 1] = piece[3] and t or decode_references(t)
    end
    return table.concat(parts)
  end
  function r.node(el, parameter, depth, path)
    local node = {name = el.name, el = el, type = el.type_raw and decode_references(el.type_raw) or "",
                  typed = el.type_raw ~= nil, children = {}, path = path}
    if #el.children > 0 and depth < MAX_DEPTH then
      node.branch = true
      for _, child in ipairs(el.children) do
        local sub = path and path .. "\\" .. child.name or nil
        node.children[#node.children + 1] = r.node(child, parameter, depth + 1, sub)
      end
      return node
    end
    node.deep = #el.children > 0
    local data = r.data(el)
    node.branch = #el.children == 0 and data == "" and node.type == "r"
    node.value = parameter and parameter_value(data) or data
    return node
  end
  return r
end

-- A simple signed decimal as the library reads the envelope's codes:
-- leading white space, a sign, digits up to the first other character,
-- held at the 32-bit range.
local function read_code(text)
  local sign, digits = text:match("^[ \t-\r]*([+-]?)(%d*)")
  local value = tonumber(digits ~= "" and digits:sub(1, 12) or "0")
  if #digits > 12 then value = 1e12 end
  if sign == "-" then value = -value end
  return math.max(-2147483648, math.min(2147483647, value))
end

local function plain_code(text)
  return text:match("^%-?%d+$") ~= nil and read_code(text) >= -128 and read_code(text) <= 127
end

local function read_message(doc, r)
  local m = {params = {}, dest = {}, other = {}}
  local root = doc.top[1]
  if root == nil then return m end
  m.root = root
  for _, el in ipairs(root.children) do
    if el.name == ENVELOPE.ver and not m.ver_el then
      m.ver_el, m.ver = el, r.data(el)
    elseif el.name == ENVELOPE.cmd and not m.cmd_el then
      m.cmd_el, m.cmd_text = el, r.data(el)
      m.cmd = read_code(m.cmd_text)
    elseif el.name == ENVELOPE.result and not m.result_el then
      m.result_el, m.result_text = el, r.data(el)
      m.result = read_code(m.result_text)
    elseif el.name == PARAM_PARTS[1] then
      for _, part in ipairs(el.children) do
        if part.name == PARAM_PARTS[2] and not m.param_el then
          m.param_el = part
          for _, child in ipairs(part.children) do
            m.params[#m.params + 1] = r.node(child, true, 1, child.name)
          end
        elseif part.name == DEST_NAME and not m.dest_el then
          m.dest_el = part
          m.dest_type = part.type_raw and decode_references(part.type_raw) or nil
          for _, child in ipairs(part.children) do
            m.dest[#m.dest + 1] = r.node(child, false, 1, nil)
          end
        else
          m.other[#m.other + 1] = r.node(part, false, 1, part.name)
        end
      end
    end
  end
  return m
end

---------------------------------------------------------------- Matching

local function item_name(name)
  return name:match("^item%-?%d+$") ~= nil
end

-- How many segments of `path` the block's section (and item) takes, or -1
-- when the path does not lie below it. A section of false is any one name.
local function section_depth(b, path)
  local n = b.any_section and 1 or #b.parts
  if #path < n then return -1 end
  for i = 1, #b.parts do
    if path[i] ~= b.parts[i] then return -1 end
  end
  if not b.items then return n end
  if #path < n + 1 or not item_name(path[n + 1]) then return -1 end
  return n + 1
end

-- The row of the block that reads the value at `path`, and the segments
-- that its section and item take.
local function row_for(b, path)
  if b.rows == nil or b.root ~= "param" or b.layout == "any" then return nil end
  local depth = section_depth(b, path)
  if depth < 0 or depth >= #path then return nil end
  return b.by_key[join(path, depth + 1)], depth
end

local function collect(nodes, path, leaves, branches)
  for _, node in ipairs(nodes) do
    path[#path + 1] = node.name
    local copy = {}
    for i = 1, #path do copy[i] = path[i] end
    if node.branch then
      branches[#branches + 1] = {node = node, path = copy}
      collect(node.children, path, leaves, branches)
    else
      leaves[#leaves + 1] = {node = node, path = copy}
    end
    path[#path] = nil
  end
end

-- The codes a deployment gives the messages whose code the caller chooses
-- (the preference varo.codes, as varo-msg's --codes file has them).
local deployment_codes = {}

-- The entries by name.
local BY_NAME = {}
for _, e in ipairs(MESSAGES) do BY_NAME[e.name] = e end

-- The code an entry carries: its fixed one, or the deployment's; a reply's,
-- that of the message it answers (none for a reply to any command).
local function entry_code(e)
  if e.answers == "any" then return nil end
  if e.answers then return BY_NAME[e.answers] and entry_code(BY_NAME[e.answers]) end
  if e.caller then return deployment_codes[e.name] end
  return e.cmd
end

-- Whether a reply carries the code of a message it answers in m.
local function answers_with_code(e, m)
  if e == nil or not e.answers or not m.cmd_el then return false end
  return e.answers == "any" or entry_code(e) == m.cmd
end

-- How well an entry reads a message (higher is better), with varo-msg's
-- weights.
local W = CATALOGUE.weights
local function score(e, m, leaves, branches)
  local s, matched = 0, 0
  for _, b in ipairs(e.blocks) do
    if b.root == "data" then
      if b.layout == "any" then
        s = s + (m.dest_el and W.part + W.part_child * #m.dest or W.destinations_absent)
      end
      for _, other in ipairs(m.other) do
        if other.name == b.section then s = s + W.part + W.part_child * #other.children end
      end
    elseif b.root == "param" then
      -- A section directly below data\param is there with data\param.
      local present = false
      if b.section == "" and not b.items then present = m.param_el ~= nil end
      for _, l in ipairs(branches) do
        if section_depth(b, l.path) == #l.path then present = true end
      end
      for _, l in ipairs(leaves) do
        if section_depth(b, l.path) >= 0 then present = true end
      end
      s = s + (present and W.section_present or W.section_absent)
      if b.rows then
        local seen = {}
        for _, l in ipairs(leaves) do
          local row = row_for(b, l.path)
          if row then
            seen[row] = true
            matched = matched + 1
            if l.node.type == row.type then s = s + W.type_letter end
          end
        end
        if present then
          for _, row in ipairs(b.rows) do
            if not seen[row] then s = s + W.row_absent end
          end
        end
      end
    end
  end
  s = s + W.value * matched - W.value * math.max(#leaves - matched, 0)
  s = s + ((e.result == (m.result_el ~= nil)) and W.result_agrees or W.result_differs)
  -- The code decides between entries that read the message alike; another
  -- entry's code only loses a tie, so that a message carrying another's
  -- code is still known by its content. A reply to any command carries any
  -- code.
  local code = entry_code(e)
  if e.answers == "any" then
    if m.cmd_el then s = s + W.code_agrees end
  elseif code then
    s = s + ((m.cmd_el and code == m.cmd) and W.code_agrees or W.code_differs)
  end
  return s
end

-- Chooses the entry as varo-msg does: the one that reads the message best,
-- the code weighing in; and, when that is not the entry the code names, the
-- best of those (its receiver reads it as that one). Then marks every value
-- with its row and every item with its block.
local function match(m)
  local leaves, branches = {}, {}
  collect(m.params, {}, leaves, branches)
  m.leaves, m.branches = leaves, branches
  local best, best_score, by_code, by_code_score = nil, 0, nil, 0
  for _, e in ipairs(MESSAGES) do
    local sc = score(e, m, leaves, branches)
    if best == nil or sc > best_score then best, best_score = e, sc end
    -- A code names a message, never a reply to it.
    if m.cmd_el and not e.answers and entry_code(e) == m.cmd
        and (by_code == nil or sc > by_code_score) then
      by_code, by_code_score = e, sc
    end
  end
  if best and best_score <= 0 then best = nil end
  m.entry = best
  m.code_entry = (by_code ~= best and not answers_with_code(best, m)) and by_code or nil
  for _, l in ipairs(leaves) do
    l.node.unknown = true
    if best then
      for _, b in ipairs(best.blocks) do
        local row, depth = row_for(b, l.path)
        if row then
          l.node.row, l.node.block, l.node.unknown = row, b, false
          l.node.instance = join(l.path, 1, depth)
          break
        end
      end
    end
  end
  if best then
    for _, l in ipairs(branches) do
      for _, b in ipairs(best.blocks) do
        if b.root == "param" and b.items and section_depth(b, l.path) == #l.path then
          l.node.item_block = b
        end
      end
    end
  end
  for _, other in ipairs(m.other) do
    for _, e in ipairs(MESSAGES) do
      for _, b in ipairs(e.blocks) do
        if b.root == "data" and b.rows and b.section == other.name then
          other.block = b
          for _, child in ipairs(other.children) do child.row = b.by_key[child.name] end
        end
      end
    end
  end
end

---------------------------------------------------------------- Checks

-- What the receiver's reads would fail on or replace, as far as the rows
-- say it: absent keys and values beyond their capacity, in every section
-- and item that the message holds of the entry's blocks.
local function check_rows(m, findings)
  local e = m.entry
  if e == nil then return end
  local seen = {} -- instance -> row -> node
  local instances = {} -- block -> list of {path, node}
  for _, l in ipairs(m.leaves) do
    local node = l.node
    if node.row then
      local key = node.instance
      seen[key] = seen[key] or {}
      seen[key][node.row] = node
      local cap = node.row.capacity
      if cap > 0 and utf16_units(node.value) >= cap then
        local fails = node.row.fail == "fail"
        findings[#findings + 1] = {node = node, expert = fails and E.too_long or E.replaced,
          text = node.path .. ": " .. utf16_units(node.value) .. " units, capacity "
                 .. cap .. " with the NUL (" .. node.row.rule .. ")"}
      end
    end
  end
  for _, b in ipairs(e.blocks) do
    if b.root == "param" and b.rows then
      local list = {}
      local known = {}
      local function add(path, node)
        if not known[path] then
          known[path] = true
          list[#list + 1] = {path = path, node = node}
        end
      end
      for _, l in ipairs(m.branches) do
        if section_depth(b, l.path) == #l.path then add(join(l.path), l.node) end
      end
      for _, l in ipairs(m.leaves) do
        if l.node.block == b then add(l.node.instance, nil) end
      end
      if #list == 0 and b.section == "" and not b.items and m.param_el then add("", nil) end
      instances[b] = list
    end
  end
  for b, list in pairs(instances) do
    for _, inst in ipairs(list) do
      local got = seen[inst.path] or {}
      for _, row in ipairs(b.rows) do
        if got[row] == nil and row.written and (row.fail == "fail" or row.fail == "default") then
          local where = inst.path == "" and "" or inst.path .. "\\"
          findings[#findings + 1] = {node = inst.node, block = b,
            expert = row.fail == "fail" and E.missing or E.absent,
            text = where .. row.key .. " absent (" .. row.rule .. ")"}
        end
      end
    end
  end
end

local function check_envelope(m, doc, findings)
  if doc.cut then
    findings[#findings + 1] = {expert = E.cut, text = "the text ends inside the message"}
  end
  for _, p in ipairs(doc.problems) do findings[#findings + 1] = {expert = E.malformed, text = p} end
  if m.root == nil then return end
  if m.cmd_el == nil then
    findings[#findings + 1] = {expert = E.no_code, text = "no " .. ENVELOPE.cmd .. " element: "
                               .. "the receiver's reads fail"}
    return
  end
  if not plain_code(m.cmd_text) then
    findings[#findings + 1] = {el = m.cmd_el, expert = E.code,
      text = "code \"" .. m.cmd_text .. "\" is not a number of -128 to 127 (it travels as a signed byte)"}
  end
  if m.code_entry and m.entry then
    findings[#findings + 1] = {el = m.cmd_el, expert = E.other_message,
      text = "the content is " .. m.entry.name .. "'s, but cmd " .. m.cmd .. " is the code of "
             .. m.code_entry.name .. ": its receiver reads it as " .. m.code_entry.name}
  elseif m.entry and entry_code(m.entry) and entry_code(m.entry) ~= m.cmd then
    findings[#findings + 1] = {el = m.cmd_el, expert = E.other_code,
      text = m.entry.name .. " carries code " .. entry_code(m.entry)
             .. (m.entry.caller and " in this deployment" or "")
             .. (m.entry.answers and m.entry.answers ~= "any"
                 and " (that of " .. m.entry.answers .. ", which it answers)" or "")
             .. ", this message " .. m.cmd
             .. ": no receiver reads it as " .. m.entry.name}
  end
  if m.entry == nil then
    findings[#findings + 1] = {expert = E.unknown_message, text = "no catalogue entry reads "
                               .. "this message (code " .. m.cmd .. ")"}
  end
end

---------------------------------------------------------------- The tree

local function expert_on(item, finding)
  item:add_proto_expert_info(finding.expert, finding.text)
end

-- The number of item branches of the entry's blocks that the message holds.
local function item_count(m)
  local n = 0
  for _, l in ipairs(m.branches) do
    if l.node.item_block then n = n + 1 end
  end
  return n
end

local function show_node(tree, r, node, depth, findings_by_node)
  local el = node.el
  local range = r.range(el.first, el.last)
  local item = tree:add(F.param, range)
  local label = node.name .. (node.typed and " [" .. node.type .. "]" or "")
  if node.branch then
    if node.item_block and node.item_block.record then
      label = label .. "  (" .. node.item_block.record .. " item)"
    end
  else
    label = label .. " = \"" .. node.value .. "\""
    if node.row then label = label .. "  -> " .. node.row.field end
  end
  item:set_text(label)
  item:add(F.param_path, range, node.path)
  if node.typed then item:add(F.param_type, range, node.type) end
  if not node.branch then
    item:add(F.param_value, range, node.value)
    if node.row then
      item:add(F.param_field, range, node.row.field)
      item:add(range, "Read: " .. node.row.store .. "; " .. node.row.rule):set_generated()
    end
    if node.unknown then
      item:add_proto_expert_info(E.unknown_key, node.path .. ": no row of the entry reads it")
    end
  end
  for _, f in ipairs(findings_by_node[node] or {}) do expert_on(item, f) end
  if node.deep then item:add_proto_expert_info(E.deep, "elements below depth " .. MAX_DEPTH
                                               .. " are not read") end
  if depth >= MAX_SHOWN_DEPTH then
    if #node.children > 0 then
      item:add_proto_expert_info(E.deep, #node.children .. " children not shown")
    end
    return
  end
  for _, child in ipairs(node.children) do show_node(item, r, child, depth + 1, findings_by_node) end
end

local function operations(e)
  local words = {}
  if e.build then words[#words + 1] = "built by " .. e.build end
  if e.read then words[#words + 1] = "read by " .. e.read end
  local text = #words > 0 and table.concat(words, ", ") or "no operation"
  if e.record then text = text .. " (" .. e.record .. ")" end
  return text
end

local function charset_for(doc)
  local declared = doc.decl and (doc.decl:match("encoding[ \t\r\n]*=[ \t\r\n]*\"([^\"]*)\"")
                                 or doc.decl:match("encoding[ \t\r\n]*=[ \t\r\n]*'([^']*)'"))
  if varo.prefs.codepage ~= 0 then return varo.prefs.codepage, declared end
  return declared and CHARSETS[declared:lower()] or LIBRARY_CHARSET, declared
end

-- Shows one framed message; returns the words for the Info column.
local function show_message(tvb, tree, s, f)
  local item = tree:add(varo, tvb(f.first - 1, f.next - f.first))
  if f.size then item:add_le(F.size, tvb(f.first - 1, 4)) end
  local bytes = s:sub(f.body, f.stop)
  local v = f.width == 2 and narrow(bytes) or bytes
  local doc = parse_xml(v)
  local charset, declared = charset_for(doc)
  if f.width == 2 then charset = nil end
  local encoding = f.width == 2 and "UTF-16LE" or CHARSET_NAMES[charset] or "?"
  if declared then encoding = declared .. " (declared), decoded as " .. encoding end
  item:add(F.encoding, tvb(f.body - 1, 0), encoding):set_generated()
  local r = reader(tvb, f.body, f.width, charset)
  local m = read_message(doc, r)
  match(m)
  local findings = {}
  for _, p in ipairs(f.problems) do findings[#findings + 1] = {expert = p[1], text = p[2]} end
  check_envelope(m, doc, findings)
  if not doc.cut then check_rows(m, findings) end
  local by_node = {}
  local general = {}
  for _, fd in ipairs(findings) do
    if fd.node then
      by_node[fd.node] = by_node[fd.node] or {}
      table.insert(by_node[fd.node], fd)
    elseif fd.el == nil then
      general[#general + 1] = fd
    end
  end

  local e = m.entry
  local summary = {}
  if m.ver_el then item:add(F.ver, r.range(m.ver_el.first, m.ver_el.last), m.ver) end
  if m.cmd_el then
    local ci = item:add(F.cmd, r.range(m.cmd_el.first, m.cmd_el.last), m.cmd)
    for _, fd in ipairs(findings) do if fd.el == m.cmd_el then expert_on(ci, fd) end end
  end
  if e then
    local at = m.cmd_el and r.range(m.cmd_el.first, m.cmd_el.last) or tvb(f.body - 1, 0)
    item:add(F.name, at, e.name):set_generated()
    item:add(F.title, at, e.title):set_generated()
    item:add(F.direction, at, e.direction):set_generated()
    item:add(F.caller_code, at, e.caller):set_generated()
    item:add(F.operations, at, operations(e)):set_generated()
  end
  if m.result_el then
    local range = r.range(m.result_el.first, m.result_el.last)
    local ri = item:add(F.result, range, m.result)
    local name = STATUS_NAMES[m.result] or string.format("0x%X", m.result % 0x100000000)
    ri:add(F.result_name, range, name):set_generated()
    if STATUS_TEXTS[m.result] then ri:add(range, STATUS_TEXTS[m.result]):set_generated() end
    summary[#summary + 1] = "result " .. name
  end
  if m.dest_el then
    local range = r.range(m.dest_el.first, m.dest_el.last)
    local di = item:add(F.dest_list, range)
    di:set_text("Destinations: " .. (m.dest_type and "type " .. m.dest_type .. ", " or "")
                .. plural(#m.dest, "entry", "entries"))
    if m.dest_type then di:add(F.dest_type, range, m.dest_type) end
    di:add(F.dest_count, range, #m.dest):set_generated()
    for _, d in ipairs(m.dest) do
      di:add(F.dest, r.range(d.el.first, d.el.last), d.value or "")
    end
    summary[#summary + 1] = plural(#m.dest, "destination", "destinations")
  end
  if m.param_el then
    local pi = item:add(F.params, r.range(m.param_el.first, m.param_el.last))
    pi:set_text("Parameters (" .. plural(#m.leaves, "value", "values") .. ")")
    for _, node in ipairs(m.params) do show_node(pi, r, node, 1, by_node) end
    local items = item_count(m)
    if items > 0 then
      item:add(F.items, r.range(m.param_el.first, m.param_el.last), items):set_generated()
      table.insert(summary, 1, plural(items, "item", "items"))
    end
  end
  for _, other in ipairs(m.other) do
    local oi = item:add(F.part, r.range(other.el.first, other.el.last))
    oi:set_text(other.name .. (other.block and other.block.record and "  (" .. other.block.record
                               .. ")" or ""))
    for _, child in ipairs(other.children) do
      local range = r.range(child.el.first, child.el.last)
      local ci = oi:add(F.part_path, range, other.name .. "\\" .. child.name)
      ci:set_text(child.name .. " = \"" .. (child.value or "") .. "\""
                  .. (child.row and "  -> " .. child.row.field or ""))
      if not child.branch then ci:add(F.part_value, range, child.value) end
    end
  end
  for _, fd in ipairs(general) do expert_on(item, fd) end

  local name = e and e.name or "unknown message"
  local title = name .. (m.cmd_el and ", cmd " .. m.cmd or "")
  item:append_text(", " .. title)
  local info = title
  if #summary > 0 then info = info .. ", " .. table.concat(summary, ", ") end
  if doc.cut then info = info .. " [cut]" end
  return info
end

---------------------------------------------------------------- Dissection

local function max_size()
  return math.max(varo.prefs.max_size, 64)
end

local function show_skipped(tvb, tree, first, stop)
  local item = tree:add(varo, tvb(first - 1, stop - first + 1))
  item:set_text("VARO Protocol, " .. plural(stop - first + 1, "byte", "bytes") .. " skipped")
  item:add_proto_expert_info(E.skipped, (stop - first + 1) .. " bytes start no message")
end

-- A large message arrives in many segments, and TCP hands the dissector
-- all of it so far with every one: looking at all of it each time would
-- cost the square of its length. So the bytes known to end nothing are
-- remembered, by the TCP stream and the sequence number where the buffer
-- starts (the same bytes in every pass), and only what came after them is
-- looked at for an end.
local LARGE = 65536
local OVERLAP = 16 -- bytes looked at again: an end marker split by a segment
local tcp_seq, tcp_len, tcp_stream = Field.new("tcp.seq"), Field.new("tcp.len"),
                                     Field.new("tcp.stream")
local ends_nothing = {} -- "stream:seq" -> bytes of the buffer that end nothing

local function last_value(field)
  local all = {field()}
  return all[#all] and all[#all].value
end

local function buffer_key(tvb)
  local seq, len, index = last_value(tcp_seq), last_value(tcp_len), last_value(tcp_stream)
  if seq == nil or len == nil or index == nil then return nil end
  return index .. ":" .. (seq + len - tvb:len())
end

-- Whether `bytes` may end a message or start one.
local function may_end(bytes)
  if bytes:find("\0", 1, true) then return true end
  for _, t in ipairs(END_TAG) do
    if bytes:find(t, 1, true) then return true end
  end
  for _, st in ipairs(STARTS) do
    if bytes:find(st.text, 1, true) then return true end
  end
  return false
end

local function wait_for_more(pinfo, n)
  pinfo.desegment_offset = 0
  pinfo.desegment_len = DESEGMENT_ONE_MORE_SEGMENT
  return n
end

-- Dissects every message of the buffer; in a stream, asks for more bytes
-- when the last one is not complete. Returns the bytes taken (0: none of
-- the buffer is a message).
local function dissect(tvb, pinfo, tree, stream)
  local final = not stream or pinfo.can_desegment == 0
  local key = not final and tvb:len() > LARGE and buffer_key(tvb)
  local known = key and ends_nothing[key]
  if known then
    if known >= tvb:len() then return wait_for_more(pinfo, tvb:len()) end
    if not may_end(tvb:raw(known - OVERLAP, tvb:len() - known + OVERLAP)) then
      ends_nothing[key] = tvb:len()
      return wait_for_more(pinfo, tvb:len())
    end
  end
  local s = tvb:raw()
  local n = #s
  local max = max_size()
  local parts = {} -- frames, and {skip = first, stop = last} for bytes of none
  local i = 1
  while i <= n do
    local j = s:find("[^%z \t\r\n]", i) or n + 1
    if j > n then break end
    local f = frame_at(s, j, final, max)
    if f.more then
      -- TCP takes a request for more bytes from the start of the buffer's
      -- last segment as one for more of the whole buffer: what the next
      -- message (or junk) ended waits for that message, not to be shown twice.
      while #parts > 0 and (parts[#parts].by_next or parts[#parts].skip) do
        j = parts[#parts].first
        parts[#parts] = nil
      end
      pinfo.desegment_offset = j - 1
      pinfo.desegment_len = f.more > 0 and f.more or DESEGMENT_ONE_MORE_SEGMENT
      if key and j == 1 then ends_nothing[key] = n end
      break
    end
    if f.none == nil and f.first == nil then
      if #parts == 0 then return 0 end
      parts[#parts + 1] = {skip = true, first = j, stop = n}
      break
    end
    if f.first then
      parts[#parts + 1] = f
      i = f.next
    else
      parts[#parts + 1] = {skip = true, first = j, stop = f.none - 1}
      i = f.none
    end
  end
  local infos = {}
  for _, part in ipairs(parts) do
    if part.skip then
      show_skipped(tvb, tree, part.first, part.stop)
    else
      infos[#infos + 1] = show_message(tvb, tree, s, part)
    end
  end
  if #infos > 0 then
    pinfo.cols.protocol = "VARO"
    pinfo.cols.info = table.concat(infos, "; ")
  end
  return n
end

function varo.dissector(tvb, pinfo, tree)
  return dissect(tvb, pinfo, tree, pinfo.can_desegment > 0)
end

-- Content detection: an XML declaration followed by the root element, a
-- size word or a signature before them; "partial" while the bytes so far
-- are the beginning of that.
local function detect(s)
  local i = 1
  local size, maybe = size_word_at(s, 1, max_size())
  if size then i = 5 elseif maybe and #s < 4 then return "partial" end
  local width, text = start_at(s, i)
  if width == nil then return text and "partial" or "no" end
  local head = s:sub(text, text + MAX_DECLARATION * width)
  local v = width == 2 and narrow(head) or head
  if v:sub(1, 5) ~= "<?xml" then return "no" end
  local close = v:find("?>", 6, true)
  if close == nil then return #v < MAX_DECLARATION and "partial" or "no" end
  local after = v:sub(close + 2)
  local root = "<" .. ROOT
  local lead = after:match("^[ \t\r\n]*")
  local rest = after:sub(#lead + 1)
  if #rest >= #root + 1 then
    return rest:sub(1, #root) == root and rest:sub(#root + 1, #root + 1):match("[ \t\r\n/>]")
           and "yes" or "no"
  end
  return root:sub(1, #rest) == rest and "partial" or "no"
end

local function heuristic(stream)
  return function(tvb, pinfo, tree)
    local verdict = detect(tvb:raw(0, math.min(tvb:len(), 8 + 2 * MAX_DECLARATION)))
    if verdict == "no" or (verdict == "partial" and not stream) then return false end
    pinfo.conversation = varo
    dissect(tvb, pinfo, tree, stream)
    return true
  end
end

varo:register_heuristic("tcp", heuristic(true))
varo:register_heuristic("udp", heuristic(false))

local ports = {tcp = 0, udp = 0}
local function set_port(table_name, port)
  local t = DissectorTable.get(table_name .. ".port")
  if ports[table_name] ~= 0 then t:remove(ports[table_name], varo) end
  if port ~= 0 then t:add(port, varo) end
  ports[table_name] = port
end

-- "name code" pairs, separated by commas, semicolons or line breaks; a pair
-- that names no message whose code the caller chooses is left out, and so
-- is one that names a reply (it carries the code of what it answers).
local function read_codes(text)
  local codes, callers = {}, {}
  for _, e in ipairs(MESSAGES) do
    if e.caller and not e.answers then callers[e.name] = true end
  end
  for pair in (text or ""):gmatch("[^,;\r\n]+") do
    local name, code = pair:match("^%s*([%w_]+)%s+(%-?%d+)%s*$")
    if name and callers[name] then codes[name] = tonumber(code) end
  end
  return codes
end

function varo.prefs_changed()
  set_port("tcp", varo.prefs.tcp_port)
  set_port("udp", varo.prefs.udp_port)
  deployment_codes = read_codes(varo.prefs.codes)
end

DissectorTable.get("tcp.port"):add_for_decode_as(varo)
DissectorTable.get("udp.port"):add_for_decode_as(varo)
