# Reads a Standard MIDI File with mido (an independent parser) and prints its header and events as
# one JSON object: {"type", "ticks_per_beat", "tracks", "events": [{"tick", "type", ...}]}.
# Exit code 3 when mido is missing, so that the caller can skip instead of failing.
import json
import sys

try:
    import mido
except ImportError:
    sys.exit(3)

if len(sys.argv) < 2:
    sys.exit(0)

midi = mido.MidiFile(sys.argv[1])
events = []
for track_index, track in enumerate(midi.tracks):
    tick = 0
    for message in track:
        tick += message.time
        entry = {"track": track_index, "tick": tick, "type": message.type}
        for key in ("channel", "note", "velocity", "pitch", "control", "value", "tempo",
                    "numerator", "denominator", "clocks_per_click", "notated_32nd_notes_per_beat"):
            if hasattr(message, key):
                entry[key] = getattr(message, key)
        events.append(entry)

print(json.dumps({"type": midi.type, "ticks_per_beat": midi.ticks_per_beat,
                  "tracks": len(midi.tracks), "events": events}))
