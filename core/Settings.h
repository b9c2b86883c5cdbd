// TSettingsSection: one section of a configuration document (an element under the document
// element) read and written through the typed keys of the class that owns it. A section
// class declares each of its keys once, with its name, type and default, beside the code
// that uses them, and is that key's one writer. Values change the document in memory; Save
// writes the whole document through a temporary file.
//
// Main thread, like the documents. A section holds only its document and element name, so
// it is made where it is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Status.h"

class TXmlDocument;

class TSettingsSection {
  public:
    TSettingsSection(TXmlDocument& document, const char* element)
        : document_(document), element_(element) {}

    // Whether the element is there; a section never written reads its defaults.
    bool Exists() const;
    // Writes the whole document atomically.
    TStatus Save() const;

  protected:
    // Booleans read "1", "0", "true" and "false" in any case and are written "true"/"false";
    // missing or malformed values give the default.
    bool ReadBool(const char* key, bool def) const;
    int64_t ReadInt(const char* key, int64_t def) const;
    std::string ReadText(const char* key) const;
    // Writing makes the element when it is missing.
    void WriteBool(const char* key, bool value);
    void WriteInt(const char* key, int64_t value);
    void WriteText(const char* key, std::string_view value);

  private:
    TXmlDocument& document_;
    const char* element_;
};
