// CPtcXml: the public face of the document engine. Every public document
// holds one protocol document (protocol/document.h), of which it shows the
// engine's part here. Nothing throws out of it: an allocation that fails
// makes an edit or a parse return false and leaves the empty document, and
// makes a read return the empty text.
#include "varo/ptc_xml.h"

#include "protocol/document.h"
#include "protocol/guard.h"
#include "xml/chars.h"
#include "xml/scanner_simd.h"

using varo::detail::GuardedValue;
using varo::detail::OnMemory;

namespace {

const CPtcXml::WString kNoText;

}  // namespace

CPtcXml::CPtcXml() : impl_(Impl::Make()) {}

CPtcXml::CPtcXml(const CPtcXml& source) : impl_(Impl::Make()) {
  if (impl_ == nullptr || source.impl_ == nullptr) return;
  try {
    impl_->xml.CopyDocument(source.impl_->xml);
  } catch (...) {  // the copy is the empty document
  }
}

CPtcXml& CPtcXml::operator=(const CPtcXml& source) {
  if (this == &source) return *this;
  GuardedValue<OnMemory::Nothing>(*this, __func__, false, [&] {
    if (source.impl_ == nullptr) {
      Impl::Of(*this).xml.ResetToEmpty();
    } else {
      Impl::Of(*this).xml.CopyDocument(source.impl_->xml);  // unchanged when it fails
    }
    return true;
  });
  return *this;
}

CPtcXml::~CPtcXml() {
  delete impl_;
}

bool CPtcXml::SetDocText(const WChar* text) {
  return GuardedValue<OnMemory::Empty>(*this, __func__, false, [&] {
    Impl& doc = Impl::Of(*this);
    const size_t length = text != nullptr ? varo::detail::scan::TerminatedLength(text) : 0;
    const varo::detail::XmlDocument::TextTaken taken = doc.xml.SetDocText(text, length);
    if (taken == varo::detail::XmlDocument::TextTaken::TooLong) {
      if (varo::DiagnosticEntry* e = varo::detail::NewEntry(doc, varo::DiagnosticCause::TooLarge,
                                                            varo::DiagnosticEffect::Failed)) {
        e->value = length;
        e->limit = varo::kMaxTextUnits;
      }
      return false;
    }
    varo::detail::NoteParseProblems(doc.xml, doc.report);
    return taken == varo::detail::XmlDocument::TextTaken::WellFormed;
  });
}

const CPtcXml::WString& CPtcXml::GetDocText() const {
  return impl_ != nullptr ? impl_->xml.GetDocText() : kNoText;
}

const CPtcXml::WString& CPtcXml::GetParseError() const {
  return impl_ != nullptr ? impl_->xml.GetParseError() : kNoText;
}

// The plain navigation calls allocate nothing; like every call that is not
// const, they leave a diagnostic of their own.
void CPtcXml::ResetPos() {
  GuardedValue<OnMemory::Keep>(*this, __func__, false, [&] {
    if (impl_ != nullptr) impl_->xml.ResetPos();
    return true;
  });
}

// Navigation builds the lookups' indexes as it goes, which may allocate.
bool CPtcXml::FindElement(const WChar* name) {
  return GuardedValue<OnMemory::Keep>(*this, __func__, false,
                                      [&] { return Impl::Of(*this).xml.FindElement(name); });
}

bool CPtcXml::FindChildElement(const WChar* name) {
  return GuardedValue<OnMemory::Keep>(*this, __func__, false,
                                      [&] { return Impl::Of(*this).xml.FindChildElement(name); });
}

bool CPtcXml::IntoElement() {
  return GuardedValue<OnMemory::Keep>(*this, __func__, false,
                                      [&] { return impl_ != nullptr && impl_->xml.IntoElement(); });
}

bool CPtcXml::OutOfElement() {
  return GuardedValue<OnMemory::Keep>(
      *this, __func__, false, [&] { return impl_ != nullptr && impl_->xml.OutOfElement(); });
}

CPtcXml::ElementPos CPtcXml::GetParentPos() const {
  return impl_ != nullptr ? impl_->xml.GetParentPos() : 0;
}

CPtcXml::ElementPos CPtcXml::GetCurrentPos() const {
  return impl_ != nullptr ? impl_->xml.GetCurrentPos() : 0;
}

CPtcXml::ElementPos CPtcXml::GetChildPos() const {
  return impl_ != nullptr ? impl_->xml.GetChildPos() : 0;
}

namespace {

// A text read from a document that may not exist; the empty text when it
// does not, or when the text cannot be allocated.
template <class Read>
CPtcXml::WString ReadText(const CPtcXml::Impl* impl, Read&& read) noexcept {
  if (impl == nullptr) return CPtcXml::WString();
  try {
    return read(*impl);
  } catch (...) {
    return CPtcXml::WString();
  }
}

}  // namespace

CPtcXml::WString CPtcXml::GetElementData(ElementPos pos) const {
  return ReadText(impl_, [&](const Impl& doc) { return doc.xml.GetElementData(pos); });
}

CPtcXml::WString CPtcXml::GetElementAttribute(ElementPos pos, const WChar* name) const {
  return ReadText(impl_, [&](const Impl& doc) { return doc.xml.GetElementAttribute(pos, name); });
}

CPtcXml::WString CPtcXml::GetNodeName() const {
  return ReadText(impl_, [&](const Impl& doc) { return doc.xml.GetNodeName(); });
}

CPtcXml::WString CPtcXml::GetElementName(ElementPos pos) const {
  return ReadText(impl_, [&](const Impl& doc) { return doc.xml.GetElementName(pos); });
}

CPtcXml::ElementRecord CPtcXml::GetRecord(ElementPos pos) const {
  ElementRecord copy{};
  if (impl_ == nullptr || !impl_->xml.InStore(pos)) return copy;
  const varo::detail::ElementRecord& r = impl_->xml.GetRecord(pos);
  copy.offset = r.offset;
  copy.length = r.length;
  copy.startTagLength = r.startTagLength;
  copy.endTagLength = r.endTagLength;
  copy.flags = r.flags & ~varo::detail::kRecRetired;
  copy.parent = r.parent;
  copy.firstChild = r.firstChild;
  copy.nextSibling = r.nextSibling;
  copy.prevSibling = r.prevSibling;
  return copy;
}

int32_t CPtcXml::GetUsedRecords() const {
  return impl_ != nullptr ? impl_->xml.GetUsedRecords() : 0;
}

bool CPtcXml::IsLivePos(ElementPos pos) const {
  return impl_ != nullptr && impl_->xml.IsLivePos(pos);
}

// A name that is no XML name would write markup of its own, or a text that
// reads back otherwise: the editing calls refuse it before writing.
bool CPtcXml::AddElement(const WChar* name, const WChar* value, uint32_t options) {
  return GuardedValue<OnMemory::Empty>(*this, __func__, false, [&] {
    Impl& doc = Impl::Of(*this);
    return doc.params.CheckName(name) && doc.xml.AddElement(name, value, options);
  });
}

bool CPtcXml::AddElementInt(const WChar* name, int32_t value, uint32_t options) {
  return GuardedValue<OnMemory::Empty>(*this, __func__, false, [&] {
    Impl& doc = Impl::Of(*this);
    return doc.params.CheckName(name) && doc.xml.AddElementInt(name, value, options);
  });
}

bool CPtcXml::SetElementData(ElementPos pos, const WChar* value) {
  return GuardedValue<OnMemory::Empty>(
      *this, __func__, false, [&] { return Impl::Of(*this).xml.SetElementData(pos, value); });
}

bool CPtcXml::SetElementDataInt(ElementPos pos, int32_t value) {
  return GuardedValue<OnMemory::Empty>(
      *this, __func__, false, [&] { return Impl::Of(*this).xml.SetElementDataInt(pos, value); });
}

bool CPtcXml::SetElementContent(const WChar* markup) {
  return GuardedValue<OnMemory::Empty>(*this, __func__, false, [&] {
    Impl& doc = Impl::Of(*this);
    const bool wellFormed = doc.xml.SetElementContent(markup);
    if (!wellFormed) varo::detail::NoteParseProblems(doc.xml, doc.report);
    return wellFormed;
  });
}

bool CPtcXml::SetElementAttribute(ElementPos pos, const WChar* name, const WChar* value) {
  return GuardedValue<OnMemory::Empty>(*this, __func__, false, [&] {
    Impl& doc = Impl::Of(*this);
    return doc.params.CheckName(name) && doc.xml.SetElementAttribute(pos, name, value);
  });
}

bool CPtcXml::RemoveElement() {
  return GuardedValue<OnMemory::Empty>(*this, __func__, false,
                                       [&] { return Impl::Of(*this).xml.RemoveElement(); });
}

const varo::Diagnostic& CPtcXml::LastDiagnostic() const {
  static const varo::Diagnostic kNone;
  if (impl_ == nullptr) return kNone;
  varo::detail::PlaceEntries(*impl_);  // lines and columns, worked out when asked for
  return impl_->diagnostics.last;
}

CPtcXml::WString CPtcXml::EscapeText(const WChar* value, uint32_t options) {
  try {
    return varo::detail::XmlDocument::EscapeText(value, options);
  } catch (...) {
    return WString();
  }
}

CPtcXml::WString CPtcXml::FormatInt(int32_t value) {
  try {
    return varo::detail::XmlDocument::FormatInt(value);
  } catch (...) {
    return WString();
  }
}
