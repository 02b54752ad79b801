// SynthHost: parameter learn on the hosted instrument. A change gesture the instrument announces
// wins at once; otherwise eight calibration polls mark the parameters that move by themselves,
// and later polls take the first parameter that moved far enough from its calibrated value.
// Everything runs on the message thread except the gesture callback, which only does a
// compare-and-swap on gestureParameterIndex; readers take it out with an exchange, so a gesture is
// used at most once.
#include "hosting/SynthHost.h"

#include <cmath>

namespace
{
    constexpr int kNoParameter = -1;
}

void SynthHost::LearnGestureListener::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    int expected = kNoParameter;
    gestureSlot.compare_exchange_strong (expected, parameterIndex, std::memory_order_seq_cst);
}

void SynthHost::detachLearnListener()
{
    if (listenedProcessor != nullptr)
    {
        listenedProcessor->removeListener (&learnListener);
        listenedProcessor = nullptr;
    }
}

void SynthHost::clearLearnVectors()
{
    learnSnapshot.clear();
    selfMoving.clear();
    movedLastPoll.clear();
}

juce::String SynthHost::parameterName (int index) const
{
    const auto* instance = nodeInstance();
    if (instance == nullptr)
        return {};
    const auto& parameters = instance->getParameters();
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index]->getName (kMaxParameterNameLength) : juce::String();
}

void SynthHost::beginParameterLearn()
{
    learning = true;
    learnSnapshot.clear();
    selfMoving.clear();
    learnPollCount = 0;

    auto* instance = nodeInstance();
    if (instance == nullptr)
        return;

    const auto& parameters = instance->getParameters();
    learnSnapshot.resize ((size_t) parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
        learnSnapshot[(size_t) i] = parameters[i]->getValue();
    movedLastPoll.assign ((size_t) parameters.size(), 0);

    gestureParameterIndex.store (kNoParameter, std::memory_order_seq_cst);

    detachLearnListener();
    instance->addListener (&learnListener);
    listenedProcessor = instance;
}

int SynthHost::pollParameterLearn (juce::String& name)
{
    auto* instance = nodeInstance();
    if (! learning || instance == nullptr || learnSnapshot.empty())
        return kNoParameter;

    const auto& parameters = instance->getParameters();
    const auto count = (size_t) juce::jmin ((int) learnSnapshot.size(), parameters.size());
    if (selfMoving.size() != count)
        selfMoving.assign (count, false);
    if (movedLastPoll.size() != count)
        movedLastPoll.assign (count, 0);

    const int gesture = gestureParameterIndex.exchange (kNoParameter, std::memory_order_seq_cst);
    if (juce::isPositiveAndBelow (gesture, parameters.size()))
        return takeLearnedParameter (gesture, name);

    if (learnPollCount < kLearnCalibrationPolls)
    {
        ++learnPollCount;
        for (size_t i = 0; i < count; ++i)
        {
            const float value = parameters[(int) i]->getValue();
            const bool moved = std::abs (value - learnSnapshot[i]) > kCalibrationMoveThreshold;
            // Moving in two calibration polls in a row marks a parameter that moves by itself.
            if (moved && movedLastPoll[i] != 0)
                selfMoving[i] = true;
            movedLastPoll[i] = moved ? 1 : 0;
            learnSnapshot[i] = value;
        }
        return kNoParameter;
    }

    for (size_t i = 0; i < count; ++i)
    {
        const float value = parameters[(int) i]->getValue();
        const float change = std::abs (value - learnSnapshot[i]);
        if (selfMoving[i])
        {
            // Compared with its value at the previous poll: only a jump counts.
            if (change > kSelfMovingJumpThreshold)
                return takeLearnedParameter ((int) i, name);
            learnSnapshot[i] = value;
        }
        else if (change > kLearnMoveThreshold)
        {
            return takeLearnedParameter ((int) i, name);
        }
    }
    return kNoParameter;
}

int SynthHost::takeLearnedParameter (int index, juce::String& name)
{
    name = parameterName (index);
    learning = false;
    clearLearnVectors();
    detachLearnListener();
    return index;
}

int SynthHost::finishParameterLearn (juce::String& name)
{
    learning = false;
    detachLearnListener();

    auto* instance = nodeInstance();
    if (instance == nullptr || learnSnapshot.empty())
    {
        clearLearnVectors();
        gestureParameterIndex.store (kNoParameter, std::memory_order_seq_cst);
        return kNoParameter;
    }

    const auto& parameters = instance->getParameters();
    const int gesture = gestureParameterIndex.exchange (kNoParameter, std::memory_order_seq_cst);
    if (juce::isPositiveAndBelow (gesture, parameters.size()))
    {
        name = parameterName (gesture);
        clearLearnVectors();
        return gesture;
    }

    int best = kNoParameter;
    float bestChange = 0.0f;
    const auto count = (size_t) juce::jmin ((int) learnSnapshot.size(), parameters.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (i < selfMoving.size() && selfMoving[i])
            continue;
        const float change = std::abs (parameters[(int) i]->getValue() - learnSnapshot[i]);
        if (best == kNoParameter || change > bestChange)
        {
            best = (int) i;
            bestChange = change;
        }
    }

    clearLearnVectors();
    if (best == kNoParameter || bestChange <= kFinishMoveThreshold)
        return kNoParameter;

    name = parameterName (best);
    return best;
}
