// Token kinds of the document scanner.
#ifndef VARO_XML_TOKENS_H
#define VARO_XML_TOKENS_H

#include <cstdint>

// Gives each scan result its own code: negatives for end and error, zero for an end tag, single
// bits for kinds a mask can combine.
constexpr int32_t NODE_END_OF_TEXT = -2;
constexpr int32_t NODE_ERROR = -1;
constexpr int32_t NODE_END_TAG = 0;
constexpr int32_t NODE_ELEMENT = 1;
constexpr int32_t NODE_TEXT = 2;
constexpr int32_t NODE_WHITESPACE = 4;
constexpr int32_t NODE_CDATA_SECTION = 8;
constexpr int32_t NODE_PROCESSING_INSTRUCTION = 16;
constexpr int32_t NODE_COMMENT = 32;
constexpr int32_t NODE_DOCUMENT_TYPE = 64;

#endif  // VARO_XML_TOKENS_H
