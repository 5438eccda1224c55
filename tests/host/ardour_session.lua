-- Session script for ardour7-lua, run by ardour_session_test.sh. FORMAT is vst3 or lv2: the plug-in
-- format that the track's instrument is loaded as.
--
--   ardour7-lua ardour_session.lua FORMAT create  DIR CUTOFF SOURCE
--       New session in DIR with a MIDI track holding XERIL Control; sets "FLT Cutoff" to CUTOFF
--       (0..1023) and "Source1" to choice SOURCE (0..12), plays MIDI through the track while the
--       transport rolls, checks that the same MIDI leaves the track, then saves.
--   ardour7-lua ardour_session.lua FORMAT reload  DIR CUTOFF SOURCE
--       Loads the session in DIR and checks that the plug-in reports those values.
--   ardour7-lua ardour_session.lua FORMAT absent  DIR CUTOFF SOURCE
--       Loads the session in DIR and checks that the plug-in does NOT report those values.
--
-- Each failure prints a line starting with "FAIL:" and exits with status 1.

local SESSION_NAME = "xeril"
local TRACK_NAME = "XERIL"
local PLUGIN_NAME = "XERIL Control"
local PLUGIN_VENDOR = "Quenthal"
local LV2_URI = "https://quenthal.example/plugins/xeril-control"

-- The parameters under test, from the plug-in's parameter catalogue: the VST3's host parameter
-- index, the ID that is the LV2 property's name under the plug-in's URI, and the number of steps.
local SOURCE1 = { index = 0, id = "MOD1_SRC", label = "Source1", steps = 12 }
local CUTOFF = { index = 66, id = "FLT_CUTOFF", label = "FLT Cutoff", steps = 1023 }

-- Under half a step, in the plug-in's own units: tight enough that a neighbouring value fails,
-- loose enough for the float that Ardour keeps.
local TOLERANCE = 0.4

-- What is played through the track, step by step; each step goes in once the one before has come
-- out of the plug-in. Notes and poly pressure travel as VST3 events, on three channels. parameterRecords
-- and pitch bend reach a VST3 plug-in as values of the parameters its MIDI mapping names, one value
-- per controller and processing cycle, so each value has a step of its own: mod wheel and sustain,
-- and the bend's ends and centre, which come out exact. Left out: a note-on with velocity 0, which
-- the VST3 event model turns into a note-off; program changes, which Ardour does not deliver to a
-- VST3 plug-in as MIDI; and channel pressure, which reaches the plug-in but which Ardour 7.3 drops
-- from the MIDI a VST3 plug-in hands back (so it never leaves the track, whatever the plug-in).
local VST3_MIDI_STEPS = {
	{ { 0x90, 60, 100 }, { 0x99, 36, 127 }, { 0x9F, 72, 1 }, { 0xA0, 60, 33 }, { 0xAF, 72, 90 } },
	{ { 0xB0, 1, 0 } }, { { 0xB0, 1, 64 } }, { { 0xB0, 1, 127 } }, { { 0xBF, 1, 90 } },
	{ { 0xB0, 64, 127 } }, { { 0xB9, 64, 127 } }, { { 0xB9, 64, 0 } },
	{ { 0xE0, 0x00, 0x00 } }, { { 0xE0, 0x00, 0x40 } }, { { 0xE0, 0x7F, 0x7F } }, { { 0xEF, 0x00, 0x40 } },
	{ { 0xB0, 64, 0 } },
	{ { 0x80, 60, 0 }, { 0x89, 36, 64 }, { 0x8F, 72, 127 } },
}

-- LV2 carries MIDI as raw bytes, so everything above goes through it, and so do the kinds a VST3
-- cannot carry: a note-on with velocity 0, program changes, channel pressure, SysEx (a frame of the
-- instrument's own size), and the system common and real-time messages.
local LV2_MIDI_STEPS = {}
for _, step in ipairs (VST3_MIDI_STEPS) do
	LV2_MIDI_STEPS[#LV2_MIDI_STEPS + 1] = step
end
for _, step in ipairs ({
	{ { 0x90, 61, 100 }, { 0x90, 61, 0 } },
	{ { 0xC0, 5 }, { 0xCF, 127 } },
	{ { 0xD0, 64 }, { 0xDF, 0 } },
	{ { 0xF0, 0x7D, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7 } },
	{ { 0xF2, 0x10, 0x20 }, { 0xF3, 3 }, { 0xF6 }, { 0xF8 }, { 0xFA }, { 0xFB }, { 0xFC }, { 0xFE } },
}) do
	LV2_MIDI_STEPS[#LV2_MIDI_STEPS + 1] = step
end

-- How many events ardour_midi_probe.lua keeps, and its slots per event: the size, then eight bytes.
local PROBE_CAPACITY = 64
local PROBE_SLOTS = 9

local function fail (msg)
	error ({ message = msg }, 2)
end

local function check (cond, msg)
	if not cond then fail (msg) end
end

local function wait_until (seconds, pred)
	local deadline = ARDOUR.LuaAPI.monotonic_time () + seconds * 1e6
	while ARDOUR.LuaAPI.monotonic_time () < deadline do
		if pred () then return true end
		ARDOUR.LuaAPI.usleep (10000)
	end
	return pred ()
end

-- Lets the engine run a few cycles so that what was just set reaches the plug-in, and lets a new
-- or loaded session settle. Adding an instrument track right after create_session() sometimes made
-- Ardour 7.3 abort with "Port already exists" (seen with its own Reasonable Synth); never after
-- such a pause.
local function settle ()
	check (ARDOUR.LuaAPI.wait_for_process_callback (8, 5000), "the audio engine is not running")
	sleep (0.5)
end

local function read_file (path)
	local file = io.open (path, "rb")
	check (file, "cannot read " .. path)
	local text = file:read ("a")
	file:close ()
	return text
end

-- The bytes of juce::MemoryBlock::toBase64Encoding's text: the size, a dot, then six bits per
-- character, least significant bit first.
local JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

local function juce_base64_decode (text)
	local size, chars = text:match ("^(%d+)%.(.*)$")
	check (size, "the plug-in's LV2 state is not JUCE's base64 text")
	size = tonumber (size)
	local bytes = {}
	for i = 1, size do bytes[i] = 0 end
	local bit = 0
	for c in chars:gmatch (".") do
		local value = JUCE_BASE64:find (c, 1, true)
		check (value, "the plug-in's LV2 state holds a character outside JUCE's base64")
		for k = 0, 5 do
			local index = bit // 8 + 1
			if index <= size and ((value - 1) >> k) & 1 == 1 then
				bytes[index] = bytes[index] | (1 << (bit % 8))
			end
			bit = bit + 1
		end
	end
	local parts = {}
	for i = 1, size, 4096 do
		parts[#parts + 1] = string.char (table.unpack (bytes, i, math.min (i + 4095, size)))
	end
	return table.concat (parts)
end

-- The values of the parameters under test in the plug-in's own state, as Ardour saves it for an LV2
-- plug-in: Ardour keeps no value of the plug-in's properties itself, so a save asks the plug-in for
-- its state. The save goes into a snapshot of its own, removed again.
local function lv2_state_values (dir)
	local snapshot = "xeril-state-probe"
	check (Session:save_state (snapshot, false, false, false, false, false) == 0, "cannot save a snapshot of the session")
	local xml = read_file (dir .. "/" .. snapshot .. ".ardour")
	os.remove (dir .. "/" .. snapshot .. ".ardour")
	os.remove (dir .. "/" .. snapshot .. ".history")

	local at, id = xml:match ('()<Processor id="(%d+)" name="' .. PLUGIN_NAME .. '"[^>]* type="lv2"')
	check (at, "the session holds no LV2 processor named " .. PLUGIN_NAME)
	local state_dir = xml:match ('<lv2 [^>]*state%-dir="([^"]+)"', at)
	check (state_dir, "Ardour saved no state of the LV2 plug-in")
	local ttl = read_file (dir .. "/plugins/" .. id .. "/" .. state_dir .. "/state.ttl")
	local text = ttl:match ("<" .. LV2_URI:gsub ("%p", "%%%0") .. ':StateString> "([^"]*)"')
	check (text, "the plug-in's LV2 state holds no StateString")

	local blob = juce_base64_decode (text)
	check (#blob > 8, "the plug-in's state is too short")
	local magic, length = string.unpack ("<I4I4", blob)
	check (magic == 0x21324356, "the plug-in's state does not start with JUCE's binary XML header")
	local state = blob:sub (9, 8 + length)
	local function value (param)
		local v = state:match ('<PARAM id="' .. param.id .. '" value="([^"]*)"')
		check (v, "the plug-in's state has no value for " .. param.id)
		return tonumber (v)
	end
	return value (CUTOFF), value (SOURCE1)
end

local function lv2_control (proc, param)
	local automatable = proc:to_automatable ()
	local name = "property-" .. LV2_URI .. ":" .. param.id
	for p in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (p, false)
		if not control:isnil () and control:name () == name then
			return control
		end
	end
	fail ("Ardour shows no control for the LV2 property " .. param.id)
end

-- How each format is found, identified, set and read. Values are in the plug-in's own units.
local FORMATS = {
	vst3 = {
		type = ARDOUR.PluginType.VST3,
		midi_steps = VST3_MIDI_STEPS,
		check_identity = function (plugin)
			for _, param in ipairs ({ SOURCE1, CUTOFF }) do
				local label = plugin:parameter_label (param.index)
				check (label == param.label, string.format ("host parameter %d is '%s', expected '%s'", param.index, label, param.label))
			end
		end,
		-- VST3 hands Ardour normalised values.
		set = function (proc, param, value)
			check (ARDOUR.LuaAPI.set_processor_param (proc, param.index, value / param.steps), "cannot set " .. param.label)
		end,
		values = function (proc)
			local function read (param)
				local value, refs = ARDOUR.LuaAPI.get_processor_param (proc, param.index, true)
				check (refs[3], "cannot read host parameter " .. param.index)
				return value * param.steps
			end
			return read (CUTOFF), read (SOURCE1)
		end,
	},
	lv2 = {
		type = ARDOUR.PluginType.LV2,
		midi_steps = LV2_MIDI_STEPS,
		check_identity = function (plugin, proc)
			local uri = plugin:get_info ().unique_id
			check (uri == LV2_URI, "the LV2 plug-in's URI is '" .. uri .. "', expected " .. LV2_URI)
			for _, param in ipairs ({ SOURCE1, CUTOFF }) do
				local label = lv2_control (proc, param):desc ().label
				check (label == param.label, string.format ("LV2 property %s is '%s', expected '%s'", param.id, label, param.label))
			end
		end,
		-- LV2 properties take the plug-in's own units.
		set = function (proc, param, value)
			lv2_control (proc, param):set_value (value, PBD.GroupControlDisposition.NoGroup)
		end,
		values = function (_, dir)
			return lv2_state_values (dir)
		end,
	},
}

local format

local function describe (proc, dir)
	local cutoff, source = format.values (proc, dir)
	return string.format ("FLT Cutoff %.2f/%d, Source1 %.2f/%d", cutoff, CUTOFF.steps, source, SOURCE1.steps)
end

local function has_values (proc, dir, cutoff, source)
	local c, s = format.values (proc, dir)
	return math.abs (c - cutoff) <= TOLERANCE and math.abs (s - source) <= TOLERANCE
end

local function instrument_of (route)
	check (route and not route:isnil (), "track '" .. TRACK_NAME .. "' is missing")
	local proc = route:the_instrument ()
	check (not proc:isnil (), "track '" .. TRACK_NAME .. "' has no instrument: the plug-in did not load")
	check (proc:name () == PLUGIN_NAME, "the track's instrument is '" .. proc:name () .. "', not " .. PLUGIN_NAME)
	local plugin = proc:to_insert ():plugin (0)
	check (plugin:get_info ().type == format.type, "the plug-in is not loaded in the format under test")
	format.check_identity (plugin, proc)
	return proc
end

local function find_plugin_info ()
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == format.type and p.name == PLUGIN_NAME and p.creator == PLUGIN_VENDOR then
			return p
		end
	end
	fail ("Ardour does not list the plug-in '" .. PLUGIN_NAME .. "' by " .. PLUGIN_VENDOR .. " in the format under test (missing, or a stale scan cache?)")
end

local function event_text (bytes)
	local hex = {}
	for _, byte in ipairs (bytes) do
		hex[#hex + 1] = string.format ("%02X", byte)
	end
	return table.concat (hex, " ")
end

local function play_midi (track)
	local probe = ARDOUR.LuaAPI.new_luaproc (Session, "XERIL Test MIDI Probe")
	check (not probe:isnil (), "the MIDI probe script is not installed")
	-- Index -1 puts the probe after the fader, just before the track's meter and outputs.
	check (track:add_processor_by_index (probe, -1, nil, true) == 0, "cannot add the MIDI probe to the track")
	local shm = probe:to_insert ():plugin (0):to_luaproc ():shmem ()

	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	check (wait_until (5, function () return Session:transport_rolling () end), "the transport does not roll")

	local parser = ARDOUR.RawMidiParser ()
	local played = {}
	for _, step in ipairs (format.midi_steps) do
		for _, ev in ipairs (step) do
			played[#played + 1] = ev
			for _, byte in ipairs (ev) do
				if parser:process_byte (byte) then
					check (track:write_immediate_event (Evoral.EventType.MIDI_EVENT, parser:buffer_size (), parser:midi_buffer ()),
						"the track refused a MIDI event")
				end
			end
		end
		wait_until (5, function () return shm:atomic_get_int (0) >= #played end)
	end

	-- A few more cycles, so that stray extra events would be counted too.
	ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
	local position = Session:transport_sample ()
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)

	local count = shm:atomic_get_int (0)
	local slots = shm:to_int (1):array ()
	local got = {}
	for i = 0, math.min (count, PROBE_CAPACITY) - 1 do
		local ev = {}
		for j = 1, math.min (slots[PROBE_SLOTS * i + 1], PROBE_SLOTS - 1) do
			ev[j] = slots[PROBE_SLOTS * i + 1 + j]
		end
		got[#got + 1] = ev
	end
	local lines = {}
	for i, ev in ipairs (got) do
		lines[i] = event_text (ev)
	end
	local received = table.concat (lines, ", ")
	check (count == #played, string.format ("%d MIDI events went into the track, %d came out of it: [%s]", #played, count, received))
	for i, ev in ipairs (played) do
		check (slots[PROBE_SLOTS * (i - 1) + 1] == #ev and event_text (got[i]) == event_text (ev),
			string.format ("MIDI event %d changed on its way through the track: sent %s, got [%s]", i, event_text (ev), received))
	end
	check (position > 0, "the transport did not move while the MIDI played")

	check (wait_until (5, function () return not Session:transport_rolling () end), "the transport does not stop")
	-- The saved session should hold just the plug-in, as a user's would.
	check (track:remove_processor (probe, nil, true) == 0, "cannot remove the MIDI probe")
	return count
end

local function create (dir, cutoff, source)
	check (create_session (dir, SESSION_NAME, 48000), "cannot create a session in " .. dir)
	settle ()
	local info = find_plugin_info ()
	local tracks = Session:new_midi_track (
		ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		true, info, nil, nil, 1, TRACK_NAME, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	check (tracks:size () == 1, "cannot create a MIDI track")
	local track = tracks:front ()
	local proc = instrument_of (track)
	settle ()

	check (not has_values (proc, dir, cutoff, source), "the plug-in starts with the values under test; pick others")
	format.set (proc, CUTOFF, cutoff)
	format.set (proc, SOURCE1, source)
	settle ()
	check (has_values (proc, dir, cutoff, source), "the plug-in did not take the values: " .. describe (proc, dir))

	local played = play_midi (track)

	check (has_values (proc, dir, cutoff, source), "the values changed while MIDI played: " .. describe (proc, dir))
	check (Session:save_state ("", false, false, false, false, false) == 0, "cannot save the session")
	return string.format ("%s; %d MIDI events played through the track", describe (proc, dir), played)
end

local function reload (dir, cutoff, source, expected)
	check (load_session (dir, SESSION_NAME), "cannot load the session in " .. dir)
	settle ()
	local proc = instrument_of (Session:route_by_name (TRACK_NAME))
	if expected then
		check (has_values (proc, dir, cutoff, source), string.format (
			"after reloading, the plug-in reports %s, expected FLT Cutoff %d/%d, Source1 %d/%d",
			describe (proc, dir), cutoff, CUTOFF.steps, source, SOURCE1.steps))
	else
		check (not has_values (proc, dir, cutoff, source), "the values came back without the plug-in's state: " .. describe (proc, dir))
	end
	return describe (proc, dir)
end

local format_name, mode, dir, cutoff, source = arg[1], arg[2], arg[3], tonumber (arg[4]), tonumber (arg[5])

local ok, result = pcall (function ()
	format = FORMATS[format_name]
	check (format and dir and cutoff and source, "usage: ardour_session.lua vst3|lv2 create|reload|absent DIR CUTOFF SOURCE")
	if mode == "create" then
		return create (dir, cutoff, source)
	elseif mode == "reload" then
		return reload (dir, cutoff, source, true)
	elseif mode == "absent" then
		return reload (dir, cutoff, source, false)
	end
	fail ("unknown mode '" .. tostring (mode) .. "'")
end)

if Session then
	close_session ()
end

if ok then
	print ("RESULT: " .. result)
	os.exit (0)
end
print ("FAIL: " .. (type (result) == "table" and result.message or tostring (result)))
os.exit (1)
