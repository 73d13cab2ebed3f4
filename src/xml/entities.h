// Named character references: the 252 entities of HTML 4.01 plus apos.
//
// The table is a compile-time constant of 130 buckets. A name's bucket is the
// sum of its code units, with A-Z lowered, modulo 130, so names that differ
// only in ASCII case share a bucket. A bucket is one string of entries laid end
// to end: one digit (the name's length), four digits (the code point) and the
// name. Within a bucket a name with an upper-case letter precedes its
// lower-case twin (Alpha before alpha).
#ifndef VARO_XML_ENTITIES_H
#define VARO_XML_ENTITIES_H

#include <cstddef>
#include <cstdint>

#include "varo/types.h"

namespace varo {
namespace detail {

constexpr int kEntityCount = 253;
constexpr int kEntityBuckets = 130;

// The bucket string of bucket `b` (0 to 129) as [begin, end).
const char* EntityBucketBegin(int b);
const char* EntityBucketEnd(int b);

// Code point of the reference `name` (`length` units, without & and ;): an
// exact match first, else the first match ignoring ASCII case; 0 if none.
uint32_t LookupEntity(const WChar* name, size_t length);

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_ENTITIES_H
