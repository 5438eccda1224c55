ardour {
	["type"]    = "dsp",
	name        = "XERIL Test MIDI Probe",
	category    = "Utility",
	license     = "MIT",
	author      = "XERIL Control tests",
	description = [[Records the MIDI events that reach it, so that a session script can see what came out of the processors before it.]]
}

-- Shared memory layout: slot 0 holds how many events arrived, then per event its size and its
-- first eight bytes (-1 for bytes it doesn't have). Shared memory is what a session script can read
-- while the engine keeps running this in its own thread.
local max_events = 64
local max_bytes = 8
local slots = 1 + max_bytes

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + slots * max_events)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)

	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib == ARDOUR.ChanMapping.Invalid then
		return
	end

	local shm = self:shmem ()
	local count = shm:atomic_get_int (0)
	local record = shm:to_int (1):array ()

	for _, e in pairs (bufs:get_midi (ib):table ()) do
		if count < max_events then
			local bytes = e:buffer ():array ()
			record[count * slots + 1] = e:size ()
			for j = 1, max_bytes do
				record[count * slots + 1 + j] = (j <= e:size ()) and bytes[j] or -1
			end
		end
		count = count + 1
	end

	shm:atomic_set_int (0, count)
end
