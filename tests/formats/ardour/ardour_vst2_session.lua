-- Run by check_in_ardour with ardour7-lua: one session on the Dummy backend
-- with TavrikLumeq on a stereo track fed by the Dummy device's sines. Prints
-- "key value" lines for the shell script to judge.
local dir = assert(arg and arg[1], "session folder")
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Sine Wave 1K, 1/3 Oct")
AudioEngine:set_sample_rate(48000)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "engine did not start")

local s = assert(create_session(dir, "check", 48000), "no session")
local t = s:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(s, "TavrikLumeq", ARDOUR.PluginType.LXVST, "")
assert(not p:isnil(), "TavrikLumeq not found")
assert(t:add_processor_by_index(p, 0, nil, true) == 0, "plug-in not added")
local insert = p:to_insert()
print("name " .. insert:plugin(0):name())
print("params " .. insert:plugin(0):parameter_count())

-- Normalised values: Gain Reduction 80 %, Attack 307 ms.
ARDOUR.LuaAPI.set_processor_param(p, 7, 0.8)
ARDOUR.LuaAPI.set_processor_param(p, 5, 0.3)
print("saved " .. ARDOUR.LuaAPI.get_processor_param(p, 7) .. " " .. ARDOUR.LuaAPI.get_processor_param(p, 5))

t:input():audio(0):connect("system:capture_1")
t:input():audio(1):connect("system:capture_2")
t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
local meter = t:peak_meter()
local function level()
  meter:reset_max()
  ARDOUR.LuaAPI.usleep(1500000)
  return meter:meter_level(0, ARDOUR.MeterType.MeterPeak)
end
ARDOUR.LuaAPI.usleep(3000000)  -- the bands settle
print("level_on " .. level())
insert:deactivate()
ARDOUR.LuaAPI.usleep(300000)
print("level_off " .. level())
insert:activate()
s:save_state("", false, false, false, false, false)
close_session()

s = assert(load_session(dir, "check"), "session did not reload")
local p2 = s:route_by_name("T"):nth_plugin(0)
assert(not p2:isnil(), "plug-in missing after reload")
print("restored " .. ARDOUR.LuaAPI.get_processor_param(p2, 7) .. " " .. ARDOUR.LuaAPI.get_processor_param(p2, 5))
close_session()
