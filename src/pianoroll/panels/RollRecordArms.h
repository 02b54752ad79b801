// What is armed for recording: the four record switches, the controller lanes armed by lane id and
// the lane waiting to learn its controller. The Recording and controller-recording panels and the
// expression editor's "Rec" buttons set them; the editor window hands them to the recorder.
// Message thread only.
#pragma once

#include <map>

/** The Recording panel's switches, which the audio block's recorder follows. */
struct RollRecordSwitches
{
    bool recordArmNotes = true, recordArmPitchBend = true, pressureRecordArmed = true, slideRecordArmed = true;
};

struct RollRecordArms
{
    RollRecordSwitches recordSwitches;
    /** Controller lanes armed for recording, by lane id, whether armed in the roll's panels or from
        the editor's Record options menu; a missing entry reads as not armed. */
    std::map<int, bool> laneRecordArmed;
    /** The lane waiting for its controller to be learned (-1 none), and the processor's learn
        counter when the learn started. */
    int learnLaneId = -1;
    int learnCounterSnapshot = 0;
};
