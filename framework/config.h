#pragma once

#include <string>

namespace iplug {

// Everything a plug-in tells the framework about itself at construction.
struct Config
{
  int nParams = 0;
  int nPresets = 0;
  std::string channelIOStr;  // e.g. "1-1 2-2": inputs-outputs pairs separated by spaces
  std::string pluginName;
  std::string productName;
  std::string mfrName;
  int vendorVersion = 0;  // 0xMMMMmmpp: major in the upper 16 bits, minor, patch
  int uniqueID = 0;
  int mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;
  int plugType = 0;  // 0 effect
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  std::string bundleID;
  std::string appGroupID;
};

// What the host tells the framework about itself when it creates an instance.
struct InstanceInfo
{
  std::string mHostProductName;
};

}  // namespace iplug
