# Writes a Standard MIDI File with mido (an independent writer) from a JSON description:
# {"path", "type", "ticks_per_beat", "tracks": [[{"tick", "type", ...mido fields}]]}, ticks absolute,
# channels 1..16. Exit code 3 when mido is missing, so that the caller can skip instead of failing.
import json
import sys

try:
    import mido
except ImportError:
    sys.exit(3)

if len(sys.argv) < 2:
    sys.exit(0)

with open(sys.argv[1]) as f:
    spec = json.load(f)

midi = mido.MidiFile(type=spec.get("type", 1), ticks_per_beat=spec.get("ticks_per_beat", 480))
for events in spec["tracks"]:
    track = mido.MidiTrack()
    now = 0
    for e in sorted(events, key=lambda e: e["tick"]):
        fields = {k: v for k, v in e.items() if k not in ("tick", "type")}
        if "channel" in fields:
            fields["channel"] -= 1
        meta = e["type"] in ("set_tempo", "end_of_track")
        message = mido.MetaMessage(e["type"], **fields) if meta else mido.Message(e["type"], **fields)
        message.time = e["tick"] - now
        now = e["tick"]
        track.append(message)
    midi.tracks.append(track)
midi.save(spec["path"])
