// TUserSettings: the account settings, element "User" of "custom.xml": the account name last
// used, whether its password is remembered, whether the program logs in by itself. The login
// window reads and writes them; logging out and a new attempt after a lost connection switch
// the automatic login off.
#pragma once

#include <string>
#include <string_view>

#include "Settings.h"

class TUserSettings : public TSettingsSection {
  public:
    explicit TUserSettings(TXmlDocument& custom) : TSettingsSection(custom, "User") {}

    // The account name last used; "" none.
    std::string Account() const { return ReadText("ID"); }
    void SetAccount(std::string_view name) { WriteText("ID", name); }
    bool Remember() const { return ReadBool("IsRemeber", false); }
    void SetRemember(bool on) { WriteBool("IsRemeber", on); }
    bool AutoLogin() const { return ReadBool("IsAutoLogin", false); }
    void SetAutoLogin(bool on) { WriteBool("IsAutoLogin", on); }
    // Older versions kept the password here in the clear: the slot is only ever emptied.
    void ClearPassword() { WriteText("WD", ""); }
};
