// CPtcXml: the public face of the document engine. Every public document
// holds one protocol document (protocol/document.h), of which it shows the
// engine's part here.
#include "varo/ptc_xml.h"

#include "protocol/document.h"

CPtcXml::CPtcXml() : impl_(new Impl()) {}

CPtcXml::CPtcXml(const CPtcXml& source) : impl_(new Impl()) {
  impl_->CopyDocument(*source.impl_);
}

CPtcXml& CPtcXml::operator=(const CPtcXml& source) {
  impl_->CopyDocument(*source.impl_);
  return *this;
}

CPtcXml::~CPtcXml() {
  // Each wrapper deletes only the Impl its own constructor made. Deleting null does nothing, so a
  // failed Make needs no test here.
  delete impl_;
}

bool CPtcXml::SetDocText(const WChar* text) {
  return impl_->SetDocText(text);
}

const CPtcXml::WString& CPtcXml::GetDocText() const {
  return impl_->GetDocText();
}

const CPtcXml::WString& CPtcXml::GetParseError() const {
  return impl_->GetParseError();
}

void CPtcXml::ResetPos() {
  impl_->ResetPos();
}

bool CPtcXml::FindElement(const WChar* name) {
  return impl_->FindElement(name);
}

bool CPtcXml::FindChildElement(const WChar* name) {
  return impl_->FindChildElement(name);
}

bool CPtcXml::IntoElement() {
  return impl_->IntoElement();
}

bool CPtcXml::OutOfElement() {
  return impl_->OutOfElement();
}

CPtcXml::ElementPos CPtcXml::GetParentPos() const {
  return impl_->GetParentPos();
}

CPtcXml::ElementPos CPtcXml::GetCurrentPos() const {
  return impl_->GetCurrentPos();
}

CPtcXml::ElementPos CPtcXml::GetChildPos() const {
  return impl_->GetChildPos();
}

CPtcXml::WString CPtcXml::GetElementData(ElementPos pos) const {
  return impl_->GetElementData(pos);
}

CPtcXml::WString CPtcXml::GetElementAttribute(ElementPos pos, const WChar* name) const {
  return impl_->GetElementAttribute(pos, name);
}

CPtcXml::WString CPtcXml::GetNodeName() const {
  return impl_->GetNodeName();
}

CPtcXml::WString CPtcXml::GetElementName(ElementPos pos) const {
  return impl_->GetElementName(pos);
}

CPtcXml::ElementRecord CPtcXml::GetRecord(ElementPos pos) const {
  ElementRecord copy{};
  if (!impl_->InStore(pos)) return copy;
  const varo::detail::ElementRecord& r = impl_->GetRecord(pos);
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
  return impl_->GetUsedRecords();
}

bool CPtcXml::IsLivePos(ElementPos pos) const {
  return impl_->IsLivePos(pos);
}

bool CPtcXml::AddElement(const WChar* name, const WChar* value, uint32_t options) {
  return impl_->AddElement(name, value, options);
}

bool CPtcXml::AddElementInt(const WChar* name, int32_t value, uint32_t options) {
  return impl_->AddElementInt(name, value, options);
}

bool CPtcXml::SetElementData(ElementPos pos, const WChar* value) {
  return impl_->SetElementData(pos, value);
}

bool CPtcXml::SetElementDataInt(ElementPos pos, int32_t value) {
  return impl_->SetElementDataInt(pos, value);
}

bool CPtcXml::SetElementContent(const WChar* markup) {
  return impl_->SetElementContent(markup);
}

bool CPtcXml::SetElementAttribute(ElementPos pos, const WChar* name, const WChar* value) {
  return impl_->SetElementAttribute(pos, name, value);
}

bool CPtcXml::RemoveElement() {
  return impl_->RemoveElement();
}

CPtcXml::WString CPtcXml::EscapeText(const WChar* value, uint32_t options) {
  return varo::detail::XmlDocument::EscapeText(value, options);
}

CPtcXml::WString CPtcXml::FormatInt(int32_t value) {
  return varo::detail::XmlDocument::FormatInt(value);
}
