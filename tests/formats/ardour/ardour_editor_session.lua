-- A session for checking the editor by hand in Ardour's GUI (see
-- editor_in_ardour.md): track T with ACE Noise feeding TavrikLumeq, so the
-- analyser always has signal. Run with ardour7-lua while a JACK server runs:
--   ardour7-lua ardour_editor_session.lua DIR NAME vst2|vst3
local dir = assert(arg[1], "session folder")
local name = assert(arg[2], "session name")
local kind = assert(arg[3], "vst2 or vst3")
AudioEngine:set_backend("JACK", "", "")
assert(AudioEngine:start(false) == 0, "engine did not start")
local s = assert(create_session(dir, name, 48000), "no session")
local t = s:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local noise = ARDOUR.LuaAPI.new_plugin(s, "ACE Noise", ARDOUR.PluginType.Lua, "")
assert(not noise:isnil(), "ACE Noise not found")
assert(t:add_processor_by_index(noise, 0, nil, true) == 0)
local format = (kind == "vst3") and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST
local p = ARDOUR.LuaAPI.new_plugin(s, "TavrikLumeq", format, "")
assert(not p:isnil(), "TavrikLumeq not found")
assert(t:add_processor_by_index(p, 1, nil, true) == 0, "plug-in not added")
s:save_state("", false, false, false, false, false)
close_session()
