// varo-msg's catalogue match keeps what it made of each shape of message:
// a message of a shape seen before gets the kept outcome. Every sample, and
// each one changed in one thing that the match reads (a name, a type
// letter, a branch, the code, the result code, a destination, a part of
// data, the deployment's codes, the entry forced), must come out of the kept
// match as it comes out of a match worked out afresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue_view.h"
#include "message.h"
#include "samples.h"

namespace {

using varo_msg::Message;
using varo_msg::Node;

// The first node of `nodes` (depth first) that `pick` takes, or null.
Node* First(std::vector<Node>& nodes, const std::function<bool(const Node&)>& pick) {
  for (Node& n : nodes) {
    if (pick(n)) return &n;
    if (Node* below = First(n.children, pick)) return below;
  }
  return nullptr;
}

void Unmark(std::vector<Node>& nodes) {
  for (Node& n : nodes) {
    n.field = nullptr;
    n.block = nullptr;
    n.unknown = false;
    Unmark(n.children);
  }
}

void ExpectSameMarks(const std::vector<Node>& kept, const std::vector<Node>& afresh,
                     const std::string& path) {
  ASSERT_EQ(kept.size(), afresh.size()) << path;
  for (size_t i = 0; i < kept.size(); ++i) {
    const std::string here = path + "/" + varo_msg::Utf8(kept[i].name);
    EXPECT_EQ(kept[i].field, afresh[i].field) << here;
    EXPECT_EQ(kept[i].block, afresh[i].block) << here;
    EXPECT_EQ(kept[i].unknown, afresh[i].unknown) << here;
    ExpectSameMarks(kept[i].children, afresh[i].children, here);
  }
}

struct Change {
  const char* name;
  std::function<void(Message&)> apply;
  const char* forced = nullptr;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"none", [](Message&) {}},
      {"a value's name",
       [](Message& m) {
         if (Node* n = First(m.params, [](const Node& x) { return !x.branch; }))
           n->name = VARO_W("renamed");
       }},
      {"a type letter",
       [](Message& m) {
         if (Node* n = First(m.params, [](const Node& x) { return !x.branch; }))
           n->type = n->type == VARO_W("i") ? VARO_W("s") : VARO_W("i");
       }},
      {"a branch emptied",
       [](Message& m) {
         if (Node* n = First(m.params, [](const Node& x) { return x.branch; })) n->children.clear();
       }},
      {"a value made a branch",
       [](Message& m) {
         if (Node* n = First(m.params, [](const Node& x) { return !x.branch; })) n->branch = true;
       }},
      {"the heartbeat's code", [](Message& m) { m.cmd = 9; }},
      {"the browser policy's code", [](Message& m) { m.cmd = 7; }},
      {"no code", [](Message& m) { m.hasCmd = false; }},
      {"a result code added or taken", [](Message& m) { m.hasResult = !m.hasResult; }},
      {"no parameters",
       [](Message& m) {
         m.hasParam = false;
         m.params.clear();
       }},
      {"a destination less",
       [](Message& m) {
         if (!m.dest.empty()) m.dest.pop_back();
       }},
      {"a destination list",
       [](Message& m) {
         m.hasDest = true;
         m.dest.resize(2);
       }},
      {"a part of data emptied",
       [](Message& m) {
         for (Node& other : m.other)
           other.children.clear();
       }},
      {"forced", [](Message&) {}, "heartbeat"},
  };
  return changes;
}

// Each sample as read, then changed: the kept match against one afresh.
void ExpectKeptAsAfresh(const char* codes) {
  ASSERT_EQ(varo_msg::ReadCodes(codes), "");
  varo_msg::Reader reader;
  for (const varo_msg::Sample& s : varo_msg::BuildSamples()) {
    for (const Change& change : Changes()) {
      SCOPED_TRACE(std::string(s.entry->name) + ", " + change.name + ", codes: " + codes);
      Message kept = varo_msg::ReadMessage(s.text, reader);
      Message afresh = varo_msg::ReadMessage(s.text, reader);
      for (Message* m : {&kept, &afresh}) {
        change.apply(*m);
        Unmark(m->params);
        Unmark(m->dest);
        Unmark(m->other);
      }
      varo_msg::MatchCatalogue(kept, change.forced);
      varo_msg::MatchCatalogueAfresh(afresh, change.forced);
      EXPECT_EQ(kept.entry, afresh.entry);
      EXPECT_EQ(kept.codeEntry, afresh.codeEntry);
      ExpectSameMarks(kept.params, afresh.params, "param");
      ExpectSameMarks(kept.dest, afresh.dest, "dest");
      ExpectSameMarks(kept.other, afresh.other, "data");
    }
  }
}

TEST(InspectorMatch, KeptAsAfreshForEveryShape) {
  ExpectKeptAsAfresh("");
  // The deployment's codes change what a code names: what was kept under
  // other codes does not hold.
  ExpectKeptAsAfresh("browser_policy 9\ndesktop_policy 7\n");
  ExpectKeptAsAfresh("");
}

}  // namespace
