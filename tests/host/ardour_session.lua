-- Session script for ardour7-lua, run by ardour_session_test.sh.
--
--   ardour7-lua ardour_session.lua create  DIR CUTOFF SOURCE
--       New session in DIR with a MIDI track holding XERIL Control; sets "FLT Cutoff" to CUTOFF
--       (0..1023) and "Source1" to choice SOURCE (0..12), plays MIDI through the track while the
--       transport rolls, checks that the same MIDI leaves the track, then saves.
--   ardour7-lua ardour_session.lua reload  DIR CUTOFF SOURCE
--       Loads the session in DIR and checks that the plug-in reports those values.
--   ardour7-lua ardour_session.lua absent  DIR CUTOFF SOURCE
--       Loads the session in DIR and checks that the plug-in does NOT report those values.
--
-- Each failure prints a line starting with "FAIL:" and exits with status 1.

local SESSION_NAME = "xeril"
local TRACK_NAME = "XERIL"
local PLUGIN_NAME = "XERIL Control"
local PLUGIN_VENDOR = "Quenthal"

-- Host parameter indices and ranges, from the plug-in's parameter catalogue. VST3 hands Ardour
-- normalised values, so the checks are made in that space.
local SOURCE1 = { index = 0, label = "Source1", steps = 12 }
local CUTOFF = { index = 66, label = "FLT Cutoff", steps = 1023 }

-- Under half a step of the finer of the two parameters: tight enough that a neighbouring value
-- fails, loose enough for the float that Ardour keeps.
local TOLERANCE = 0.4 / CUTOFF.steps

-- What is played through the track, step by step; each step goes in once the one before has come
-- out of the plug-in. Notes and poly pressure travel as VST3 events, on three channels. Controllers
-- and pitch bend reach a VST3 plug-in as values of the parameters its MIDI mapping names, one value
-- per controller and processing cycle, so each value has a step of its own: mod wheel and sustain,
-- and the bend's ends and centre, which come out exact. Left out: a note-on with velocity 0, which
-- the VST3 event model turns into a note-off; program changes, which Ardour does not deliver to a
-- VST3 plug-in as MIDI; and channel pressure, which reaches the plug-in but which Ardour 7.3 drops
-- from the MIDI a VST3 plug-in hands back (so it never leaves the track, whatever the plug-in).
local MIDI_STEPS = {
	{ { 0x90, 60, 100 }, { 0x99, 36, 127 }, { 0x9F, 72, 1 }, { 0xA0, 60, 33 }, { 0xAF, 72, 90 } },
	{ { 0xB0, 1, 0 } }, { { 0xB0, 1, 64 } }, { { 0xB0, 1, 127 } }, { { 0xBF, 1, 90 } },
	{ { 0xB0, 64, 127 } }, { { 0xB9, 64, 127 } }, { { 0xB9, 64, 0 } },
	{ { 0xE0, 0x00, 0x00 } }, { { 0xE0, 0x00, 0x40 } }, { { 0xE0, 0x7F, 0x7F } }, { { 0xEF, 0x00, 0x40 } },
	{ { 0xB0, 64, 0 } },
	{ { 0x80, 60, 0 }, { 0x89, 36, 64 }, { 0x8F, 72, 127 } },
}

-- How many events ardour_midi_probe.lua keeps.
local PROBE_CAPACITY = 64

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

local function normalised (param, value)
	return value / param.steps
end

local function instrument_of (route)
	check (route and not route:isnil (), "track '" .. TRACK_NAME .. "' is missing")
	local proc = route:the_instrument ()
	check (not proc:isnil (), "track '" .. TRACK_NAME .. "' has no instrument: the plug-in did not load")
	check (proc:name () == PLUGIN_NAME, "the track's instrument is '" .. proc:name () .. "', not " .. PLUGIN_NAME)
	local plugin = proc:to_insert ():plugin (0)
	for _, param in ipairs ({ SOURCE1, CUTOFF }) do
		local label = plugin:parameter_label (param.index)
		check (label == param.label, string.format ("host parameter %d is '%s', expected '%s'", param.index, label, param.label))
	end
	return proc
end

local function read_param (proc, param)
	local value, refs = ARDOUR.LuaAPI.get_processor_param (proc, param.index, true)
	check (refs[3], "cannot read host parameter " .. param.index)
	return value
end

local function describe (proc)
	return string.format ("FLT Cutoff %.2f/%d, Source1 %.2f/%d",
		read_param (proc, CUTOFF) * CUTOFF.steps, CUTOFF.steps,
		read_param (proc, SOURCE1) * SOURCE1.steps, SOURCE1.steps)
end

local function has_values (proc, cutoff, source)
	return math.abs (read_param (proc, CUTOFF) - normalised (CUTOFF, cutoff)) <= TOLERANCE
		and math.abs (read_param (proc, SOURCE1) - normalised (SOURCE1, source)) <= TOLERANCE
end

local function find_plugin_info ()
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType.VST3 and p.name == PLUGIN_NAME and p.creator == PLUGIN_VENDOR then
			return p
		end
	end
	fail ("Ardour does not list the VST3 plug-in '" .. PLUGIN_NAME .. "' by " .. PLUGIN_VENDOR .. " (missing or stale scan cache?)")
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
	for _, step in ipairs (MIDI_STEPS) do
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
	local got = shm:to_int (1):array ()
	local lines = {}
	for i = 0, math.min (count, PROBE_CAPACITY) - 1 do
		lines[#lines + 1] = string.format ("%02X %02X %02X", got[3 * i + 1], got[3 * i + 2], got[3 * i + 3])
	end
	local received = table.concat (lines, ", ")
	check (count == #played, string.format ("%d MIDI events went into the track, %d came out of it: [%s]", #played, count, received))
	for i, ev in ipairs (played) do
		for j = 1, 3 do
			check (got[3 * (i - 1) + j] == ev[j], string.format ("MIDI event %d changed on its way through the track: sent %02X %02X %02X, got [%s]", i, ev[1], ev[2], ev[3], received))
		end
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

	check (not has_values (proc, cutoff, source), "the plug-in starts with the values under test; pick others")
	check (ARDOUR.LuaAPI.set_processor_param (proc, CUTOFF.index, normalised (CUTOFF, cutoff)), "cannot set FLT Cutoff")
	check (ARDOUR.LuaAPI.set_processor_param (proc, SOURCE1.index, normalised (SOURCE1, source)), "cannot set Source1")
	settle ()
	check (has_values (proc, cutoff, source), "the plug-in did not take the values: " .. describe (proc))

	local played = play_midi (track)

	check (has_values (proc, cutoff, source), "the values changed while MIDI played: " .. describe (proc))
	check (Session:save_state ("", false, false, false, false, false) == 0, "cannot save the session")
	return string.format ("%s; %d MIDI events played through the track", describe (proc), played)
end

local function reload (dir, cutoff, source, expected)
	check (load_session (dir, SESSION_NAME), "cannot load the session in " .. dir)
	settle ()
	local proc = instrument_of (Session:route_by_name (TRACK_NAME))
	if expected then
		check (has_values (proc, cutoff, source), string.format (
			"after reloading, the plug-in reports %s, expected FLT Cutoff %d/%d, Source1 %d/%d",
			describe (proc), cutoff, CUTOFF.steps, source, SOURCE1.steps))
	else
		check (not has_values (proc, cutoff, source), "the values came back without the plug-in's state: " .. describe (proc))
	end
	return describe (proc)
end

local mode, dir, cutoff, source = arg[1], arg[2], tonumber (arg[3]), tonumber (arg[4])

local ok, result = pcall (function ()
	check (dir and cutoff and source, "usage: ardour_session.lua create|reload|absent DIR CUTOFF SOURCE")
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
