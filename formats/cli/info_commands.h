#pragma once

namespace tlcli {

// "tavriklumeq params": index, name, unit, range, default and step of every parameter.
int RunParamsCommand();
// "tavriklumeq presets": the factory presets in slot order, then the user presets.
int RunPresetsCommand();

}  // namespace tlcli
