// Umbrella header: every exported class, record and constant of the library.
#ifndef VARO_PROTOCOL_H
#define VARO_PROTOCOL_H

#include "varo/clt_protocol.h"
#include "varo/codepage.h"
#include "varo/codes.h"
#include "varo/diagnostic.h"
#include "varo/export.h"
#include "varo/framing.h"
#include "varo/ptc_parse.h"
#include "varo/ptc_xml.h"
#include "varo/records.h"
#include "varo/srv_protocol.h"
#include "varo/types.h"
#include "varo/varo_protocol.h"

#endif  // VARO_PROTOCOL_H
