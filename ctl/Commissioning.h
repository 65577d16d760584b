// The commissioning commands of tmx810ctl: profile save, apply (one module, or a bench line of them),
// calibrate, and set with --restart.
#pragma once
#include "Options.h"
#include "client/ModuleClient.h"

namespace ctl {

int ProfileSave(const Options& o);
int Apply(const Options& o);
int Calibrate(const Options& o);
// Writes a setting and reads it back; a failure ends the command, saying what the module holds when the
// write's reply was lost.
void WriteVerified(client::ModuleClient& module, const client::SettingWrite& setting);
// Writes a station or line setting, restarts the module and finds it at the new settings.
int SetAndFind(const Options& o, const client::SettingWrite& setting);

}  // namespace ctl
