// The catalogue of messages as the inspector uses it: which entry a message
// is, which row reads each of its values, and the words, JSON and Markdown
// that describe entries and rows. Everything here walks the catalogue's
// tables; nothing knows a domain by name.
#ifndef VARO_MSG_CATALOGUE_VIEW_H
#define VARO_MSG_CATALOGUE_VIEW_H

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "message.h"

namespace varo_msg {

using varo::detail::Block;
using varo::detail::Field;
using CatalogueEntry = varo::detail::Message;

// Chooses the entry whose key tables read the message best (the one named
// `forced` when it is not null) and marks every value with its row; values
// that no row reads are marked unknown. Without a match, every parameter is
// unknown. The code breaks ties between entries that read it alike; when the
// entry that the code names is another, it is the message's `codeEntry`.
// What it makes of a message follows from the message's shape (the names,
// type letters and nesting of its parameters, its code, its parts): each
// shape is matched once and its outcome kept (1,024 shapes at most).
void MatchCatalogue(Message& message, const char* forced = nullptr);
// The same worked out afresh, without the kept outcomes (what they are held to).
void MatchCatalogueAfresh(Message& message, const char* forced = nullptr);

// What each finding adds to an entry's score in MatchCatalogue (the
// Wireshark dissector's matching takes the same figures).
struct MatchWeights {
  int value = 8;           // each value a row of the entry reads; minus for each one no row reads
  int typeLetter = 1;      // such a value written with the row's type letter
  int sectionPresent = 2;  // a section of the entry that the message holds
  int sectionAbsent = -1;  // one that it does not
  int rowAbsent = -1;      // each row of a section held that no value fills
  int part = 4;            // the destination list or another part of data that the entry names,
  int partChild = 2;       //   and each of its children
  int destinationsAbsent = -2;  // no destination list where the entry has one
  int resultAgrees = 2;         // a result code where the entry has one, none where it has none
  int resultDiffers = -2;       // the other way round
  int codeAgrees = 6;           // the entry's code is the message's
  int codeDiffers = -1;         // the entry has another code
};
constexpr MatchWeights kMatchWeights{};

// The code of an entry: its fixed code, or the one the deployment gives it
// (ReadCodes); for a reply, the code of the message it answers; false for a
// code the caller chooses and no one has given, and for a reply to any
// command.
bool EntryCode(const CatalogueEntry& entry, int32_t& code);

// Whether `reply` (null: no entry) carries the code of a message it answers
// in `m`: any code, for a reply to any command; else the code of the
// message it answers, when that code is known.
bool AnswersWithCode(const CatalogueEntry* reply, const Message& m);

// Takes the codes a deployment gives the messages whose code the caller
// chooses: one "name code" a line, "#" starting a comment. The empty text,
// or a one-line reason ("line 3: ...") that leaves the codes as they were; a
// reply is refused, since it carries the code of the message it answers.
std::string ReadCodes(const std::string& text);

// The entries a word names: an entry's name, or a command code (every entry
// whose fixed code it is; for a code that none fixes, the entries whose code
// the caller chooses).
std::vector<const CatalogueEntry*> FindEntries(const std::string& word);

// Whether the entry's record is one item of its section, chosen by the
// operation's item number (else the record is the whole message).
bool ItemAddressed(const CatalogueEntry& entry);

// The command code a sample of the entry carries: its own, or 7 where the
// caller chooses it.
int32_t SampleCommand(const CatalogueEntry& entry);

// ---- Words ----

// Who sends the message to whom: "console -> terminal".
const char* DirectionText(varo::detail::Direction direction);
// The wire type letter of a type code ("s"), "?" for another code.
std::string TypeLetter(uint8_t type);
// The type code of a letter, or -1.
int TypeCode(const WString& letter);
// How a row reads: "text", "number", "flag (0/1)", "low 16 bits".
std::string StoreText(const Field& field);
// What a failed read of the row does, with the row's further rules:
// "required, else PTC_ERR_MISSING; exactly 17 units".
std::string RuleText(const Field& field);
// The value a failed read leaves ("" for text, the fallback for a number),
// or "-" when the read fails instead.
std::string DefaultText(const Field& field);
// The row's path pattern below its root: "prm_ie\item<n>\home_page".
std::string KeyPath(const Block& block, const Field& field);
// Where a block lies: "data\param\prm_ie\item<n>".
std::string BlockPath(const Block& block);
// "PTC_ERR_MISSING" for a status code, else its hexadecimal value.
std::string StatusName(int32_t status);
// Every status code of the library, in the order of <varo/codes.h>.
std::vector<int32_t> StatusCodes();
// The operations that build the entry, as words: "SetDestRangeParam or
// SetDestParam"; empty when none does.
std::string BuildNames(const CatalogueEntry& entry);
// The entries that a fixed code names, as words: "browser_policy (caller's code)".
std::string EntryLabel(const CatalogueEntry& entry);

// ---- Listing ----

// The catalogue (or the given entries) as text for a terminal, as JSON and
// as a Markdown page (with each entry's sample message as it travels).
std::string CatalogueText(const std::vector<const CatalogueEntry*>& entries);
std::string CatalogueJson(const std::vector<const CatalogueEntry*>& entries);
std::string CatalogueMarkdown(const std::vector<const CatalogueEntry*>& entries);

// Every entry, in catalogue order.
std::vector<const CatalogueEntry*> AllEntries();

}  // namespace varo_msg

#endif  // VARO_MSG_CATALOGUE_VIEW_H
