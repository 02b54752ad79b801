# Written by scripts/unity/unity_groups.py --write: the sources compiled together in the unity
# build, grouped so that no two of a group declare one name at file scope or use different
# namespaces there. Sources in no group compile on their own.

# alone: src/pianoroll/tools/TuneDialog.cpp (its pitchClassName shares its name with a global function)
# alone: tests/files/HouseModalTest.cpp (its pressAt shares its name with a global function)
# alone: tests/pianoroll/RollChordPreviewTest.cpp (its PrintTo shares its name with a global function)
# alone: tests/plugin/PluginBusLayoutTest.cpp (its PrintTo shares its name with a global function)
# alone: tests/plugin/PluginProcessingTest.cpp (its PrintTo shares its name with a global function)
# alone: tests/processor/GlimmerodeAudioProcessorTransportTest.cpp (its PrintTo shares its name with a global function)
# alone: tests/processor/TriggerCueFiringTest.cpp (its makeNote shares its name with a global function)

glimmerode_unity_group(library lib_01
    src/app/LayoutDump.cpp
    src/app/TerminationRequest.cpp
)
glimmerode_unity_group(library lib_02
    src/dialogs/ChopDialog.cpp
    src/dialogs/ChopRhythms.cpp
    src/dialogs/ChopSlicePositions.cpp
    src/dialogs/CustomNoteSettingsDialog.cpp
    src/dialogs/GrooveDialog.cpp
    src/dialogs/GrooveSettings.cpp
    src/dialogs/JoinSettingsDialog.cpp
    src/dialogs/PaintedDialogControls.cpp
)
glimmerode_unity_group(library lib_03
    src/dialogs/PitchDivisionDialog.cpp
    src/dialogs/QuantizeEngine.cpp
    src/dialogs/StrumDialog.cpp
    src/dialogs/ToolDialogFrame.cpp
    src/dialogs/UnisonDialog.cpp
)
glimmerode_unity_group(library lib_04
    src/dialogs/QuantizeDialog.cpp
    src/dialogs/RampDialog.cpp
    src/dialogs/ScaleHighlightDialog.cpp
)
glimmerode_unity_group(library lib_06
    src/editor/BpmDisplay.cpp
    src/editor/FollowRevealButtons.cpp
    src/editor/TransportButtons.cpp
)
glimmerode_unity_group(library lib_07
    src/editor/CardKeys.cpp
    src/editor/ConfirmDialog.cpp
    src/editor/DetachedSynthWindow.cpp
    src/editor/FeedbackDetector.cpp
    src/editor/GlimmerodeAudioProcessorCreateEditor.cpp
    src/editor/GlimmerodeAudioProcessorEditor.cpp
    src/editor/GlimmerodeAudioProcessorEditorAudioOutput.cpp
    src/editor/GlimmerodeAudioProcessorEditorCallbacks.cpp
)
glimmerode_unity_group(library lib_08
    src/editor/GlimmerodeAudioProcessorEditorFileMenu.cpp
    src/editor/GlimmerodeAudioProcessorEditorKeys.cpp
    src/editor/GlimmerodeAudioProcessorEditorLayout.cpp
    src/editor/GlimmerodeAudioProcessorEditorNews.cpp
    src/editor/GlimmerodeAudioProcessorEditorNotice.cpp
    src/editor/GlimmerodeAudioProcessorEditorOnboarding.cpp
    src/editor/GlimmerodeAudioProcessorEditorPaint.cpp
    src/editor/GlimmerodeAudioProcessorEditorPlayhead.cpp
)
glimmerode_unity_group(library lib_09
    src/editor/GlimmerodeAudioProcessorEditorRecord.cpp
    src/editor/GlimmerodeAudioProcessorEditorRouting.cpp
    src/editor/GlimmerodeAudioProcessorEditorSettingsMenu.cpp
    src/editor/GlimmerodeAudioProcessorEditorStandalone.cpp
    src/editor/GlimmerodeAudioProcessorEditorSynthMenu.cpp
    src/editor/GlimmerodeAudioProcessorEditorTabs.cpp
    src/editor/GlimmerodeAudioProcessorEditorTempo.cpp
    src/editor/GlimmerodeAudioProcessorEditorTimer.cpp
)
glimmerode_unity_group(library lib_10
    src/editor/GlimmerodeAudioProcessorEditorTakePrint.cpp
    src/editor/GlimmerodeAudioProcessorEditorViewState.cpp
    src/editor/GlimmerodeAudioProcessorEditorVoiceFiles.cpp
    src/editor/GlowButton.cpp
    src/editor/HeaderButtonStyle.cpp
    src/editor/MenuAfterPress.cpp
    src/editor/MetronomeButton.cpp
    src/editor/MetronomeVolumePopup.cpp
)
glimmerode_unity_group(library lib_11
    src/editor/GlimmerodeAudioProcessorEditorVoice.cpp
    src/editor/NewsStore.cpp
    src/editor/OutputModePill.cpp
    src/editor/PitchPointSliderLookAndFeel.cpp
    src/editor/StandaloneDeviceChoice.cpp
    src/editor/StatusBar.cpp
    src/editor/UpdateBanner.cpp
    src/editor/WaveformCanvas.cpp
)
glimmerode_unity_group(library lib_12
    src/editor/GlimmerodeAudioProcessorEditorVoiceTake.cpp
    src/editor/WaveformCanvasFlip.cpp
    src/editor/WaveformIconButton.cpp
    src/editor/WhatsNewDialog.cpp
)
glimmerode_unity_group(library lib_15
    src/engine/OrderedMidiWriter.cpp
    src/engine/PlaybackEngine.cpp
    src/engine/RpnWriter.cpp
    src/engine/TriggerRouteModulation.cpp
)
glimmerode_unity_group(library lib_17
    src/files/AlertWindowMessages.cpp
    src/files/FileChoosers.cpp
    src/files/NativeFileChooserLauncher.cpp
    src/files/SaveFileViaTemporary.cpp
    src/files/StillImageFileReader.cpp
    src/files/audio/AudioExportCommands.cpp
    src/files/audio/AudioExportRenderJob.cpp
    src/files/audio/AudioExportResultComp.cpp
)
glimmerode_unity_group(library lib_18
    src/files/audio/AudioExportTempFiles.cpp
    src/files/audio/ExportProgressComp.cpp
    src/files/audio/HouseModal.cpp
    src/files/midi/DropPreviewReaders.cpp
    src/files/midi/MidiExportCommands.cpp
    src/files/midi/MidiExportSource.cpp
    src/files/midi/MidiImportCommands.cpp
    src/files/midi/MpeSketchFile.cpp
)
glimmerode_unity_group(library lib_19
    src/files/audio/ExportSettingsComp.cpp
    src/files/midi/MidiFileImport.cpp
    src/files/sketch/SketchFileCommands.cpp
)
glimmerode_unity_group(library lib_24
    src/files/sketch/SketchOpenDialog.cpp
    src/files/sketch/TemplateFileCommands.cpp
)
glimmerode_unity_group(library lib_25
    src/fx/FxChain.cpp
    src/fx/FxChainLoading.cpp
    src/fx/FxChainState.cpp
    src/fx/FxPluginLoad.cpp
    src/fx/MappableParameter.cpp
    src/fx/MidiGenerator.cpp
    src/fx/panels/FxEditorFrame.cpp
    src/fx/panels/FxMixerPanel.cpp
)
glimmerode_unity_group(library lib_26
    src/fx/MidiGeneratorState.cpp
    src/fx/panels/FxEditorWindows.cpp
    src/fx/panels/FxMixerPanelLoading.cpp
    src/fx/panels/FxMixerPanelMouse.cpp
    src/fx/panels/ParamMappingStrip.cpp
)
glimmerode_unity_group(library lib_27
    src/fx/panels/FxMixerPanelPaint.cpp
    src/fx/panels/ParamMappingStripLooks.cpp
)
glimmerode_unity_group(library lib_29
    src/hosting/BoundedTextFile.cpp
    src/hosting/InflightMarker.cpp
    src/hosting/PluginDescriptionCache.cpp
    src/hosting/PluginLoadLog.cpp
    src/hosting/PluginScanner.cpp
    src/hosting/PluginScannerCompat.cpp
    src/hosting/PluginScannerDeepScan.cpp
    src/hosting/PluginScannerQuickScan.cpp
)
glimmerode_unity_group(library lib_30
    src/hosting/ScanPaths.cpp
    src/hosting/SynthHost.cpp
    src/hosting/SynthHostLearn.cpp
    src/hosting/SynthHostState.cpp
    src/hosting/panels/FloatHostBarHeight.cpp
    src/hosting/panels/HostedPluginEditor.cpp
    src/hosting/panels/HostedPluginEditorMouse.cpp
    src/hosting/panels/HostedPluginEditorPaint.cpp
)
glimmerode_unity_group(library lib_31
    src/hosting/SynthHostLoading.cpp
    src/hosting/panels/HostedPluginEditorWindows.cpp
    src/hosting/panels/MpeGuideDialog.cpp
    src/hosting/panels/PathCircularArc.cpp
    src/hosting/panels/PluginWindowOrder.cpp
    src/hosting/panels/SynthListBox.cpp
    src/hosting/panels/TierPanel.cpp
)
glimmerode_unity_group(library lib_32
    src/instrumentpanels/BuiltInPanelPainting.cpp
    src/instrumentpanels/BuiltInSamplerPanel.cpp
    src/instrumentpanels/BuiltInSamplerPanelMouse.cpp
    src/instrumentpanels/BuiltInSynthPanelModulation.cpp
    src/instrumentpanels/BuiltInSynthPanelRouting.cpp
)
glimmerode_unity_group(library lib_33
    src/instrumentpanels/BuiltInSamplerWaveformView.cpp
    src/instrumentpanels/BuiltInSynthPanel.cpp
    src/instrumentpanels/BuiltInSynthShell.cpp
)
glimmerode_unity_group(library lib_35
    src/instruments/BuiltInOutputStage.cpp
    src/instruments/BuiltInSampler.cpp
    src/instruments/BuiltInSamplerSample.cpp
    src/instruments/BuiltInSamplerState.cpp
    src/instruments/BuiltInSynth.cpp
    src/instruments/BuiltInSynthFilter.cpp
    src/instruments/BuiltInSynthParamId.cpp
    src/instruments/BuiltInSynthVoiceBlocks.cpp
)
glimmerode_unity_group(library lib_37
    src/instruments/BuiltInSynthParameters.cpp
    src/instruments/BuiltInSynthState.cpp
    src/instruments/BuiltInSynthVoice.cpp
    src/instruments/BuiltInSynthVoiceEnvelopes.cpp
    src/instruments/BuiltInWavetables.cpp
    src/instruments/SampleRootDetection.cpp
)
glimmerode_unity_group(library lib_39
    src/midiio/ControllerTake.cpp
    src/midiio/ControllerTakeReduction.cpp
    src/midiio/GamepadManager.cpp
    src/midiio/MidiBridgeOut.cpp
    src/midiio/MidiOutputThinner.cpp
    src/midiio/panels/KeyboardMidiDialog.cpp
    src/midiio/panels/ModeOnboardingDialog.cpp
    src/midiio/panels/RecordDrainBreadcrumbs.cpp
)
glimmerode_unity_group(library lib_40
    src/midiio/panels/RoutingDialog.cpp
    src/midiio/panels/RoutingDialogPaint.cpp
)
glimmerode_unity_group(library lib_41
    src/model/CCLane.cpp
    src/model/ChopExpansion.cpp
    src/model/CurveEvaluation.cpp
    src/model/NoteData.cpp
    src/model/NoteList.cpp
    src/model/NoteRuns.cpp
    src/model/NoteSequence.cpp
    src/model/NoteSequenceLaneRendering.cpp
)
glimmerode_unity_group(library lib_42
    src/model/NoteSequenceChopBake.cpp
    src/model/NoteSequencePlaybackGroove.cpp
)
glimmerode_unity_group(library lib_48
    src/modulation/CurveFitting.cpp
    src/modulation/LfoFiles.cpp
    src/modulation/LfoPresetShapes.cpp
    src/modulation/LfoRendering.cpp
    src/modulation/LfoRunSpan.cpp
    src/modulation/LfoShapes.cpp
    src/modulation/LfoValueFrame.cpp
    src/modulation/panels/LFODialog.cpp
)
glimmerode_unity_group(library lib_49
    src/modulation/VibratoDetection.cpp
    src/modulation/panels/LFODialogControls.cpp
    src/modulation/panels/LFODialogFiles.cpp
    src/modulation/panels/LFODialogPaint.cpp
    src/modulation/panels/MidiTriggerDialog.cpp
    src/modulation/panels/MidiTriggerDialogPaint.cpp
    src/modulation/panels/ModCurveEditor.cpp
)
glimmerode_unity_group(library lib_51
    src/pianoroll/core/GamepadCursor.cpp
    src/pianoroll/core/GifFileReader.cpp
    src/pianoroll/core/NoteNameParsing.cpp
    src/pianoroll/core/PerformTake.cpp
    src/pianoroll/core/PianoRollCards.cpp
    src/pianoroll/core/PianoRollChildren.cpp
    src/pianoroll/core/PianoRollChordPreview.cpp
    src/pianoroll/core/PianoRollClipboard.cpp
)
glimmerode_unity_group(library lib_52
    src/pianoroll/core/GifImageDecoder.cpp
    src/pianoroll/core/PianoRollCoordinates.cpp
    src/pianoroll/core/PianoRollEditor.cpp
    src/pianoroll/core/PianoRollEditorRequests.cpp
    src/pianoroll/core/PianoRollExchange.cpp
    src/pianoroll/core/PianoRollFileDrop.cpp
    src/pianoroll/core/PianoRollHelpOverlay.cpp
    src/pianoroll/core/PianoRollHelpers.cpp
)
glimmerode_unity_group(library lib_53
    src/pianoroll/core/PianoRollKeyEdits.cpp
    src/pianoroll/core/PianoRollKeyNoteSettings.cpp
    src/pianoroll/core/PianoRollKeyboardMidiDialog.cpp
    src/pianoroll/core/PianoRollMenuOpeners.cpp
    src/pianoroll/core/PianoRollNewNoteLook.cpp
    src/pianoroll/core/PianoRollNoteEdits.cpp
    src/pianoroll/core/PianoRollNoteHelpers.cpp
    src/pianoroll/core/PianoRollNoteMenus.cpp
)
glimmerode_unity_group(library lib_54
    src/pianoroll/core/PianoRollKeyboardMidi.cpp
    src/pianoroll/core/PianoRollPaint.cpp
    src/pianoroll/core/PianoRollPitchPointMenu.cpp
    src/pianoroll/core/PianoRollSelectionBounds.cpp
    src/pianoroll/core/PianoRollSelectionRange.cpp
    src/pianoroll/core/PianoRollSnapping.cpp
    src/pianoroll/core/PianoRollTimer.cpp
    src/pianoroll/core/PianoRollToolHints.cpp
)
glimmerode_unity_group(library lib_55
    src/pianoroll/core/PianoRollKeys.cpp
    src/pianoroll/core/PianoRollToasts.cpp
    src/pianoroll/core/PianoRollTriggerDialog.cpp
    src/pianoroll/core/PianoRollTuningGrid.cpp
    src/pianoroll/core/PianoRollViewState.cpp
    src/pianoroll/core/PianoRollVoiceFrames.cpp
    src/pianoroll/core/PianoRollVoiceTake.cpp
    src/pianoroll/core/RangeClipboard.cpp
)
glimmerode_unity_group(library lib_56
    src/pianoroll/core/ScopedPaintTimer.cpp
    src/pianoroll/core/ShortcutHelpTable.cpp
    src/pianoroll/curves/BrushStrokeFit.cpp
    src/pianoroll/curves/BudgetReduction.cpp
    src/pianoroll/curves/GeometricReduction.cpp
    src/pianoroll/curves/LandmarkReduction.cpp
    src/pianoroll/curves/PianoRollCurvePainters.cpp
    src/pianoroll/curves/PianoRollSimplify.cpp
)
glimmerode_unity_group(library lib_57
    src/pianoroll/curves/PianoRollBrush.cpp
    src/pianoroll/curves/RecordedTakeCleanup.cpp
    src/pianoroll/curves/StretchFitting.cpp
    src/pianoroll/curves/TakePolish.cpp
    src/pianoroll/curves/TakeReduction.cpp
    src/pianoroll/mouse/BrushPanelDrag.cpp
    src/pianoroll/mouse/NoteRemoval.cpp
    src/pianoroll/mouse/PianoRollCornerButtonPresses.cpp
)
glimmerode_unity_group(library lib_58
    src/pianoroll/mouse/PianoRollCutBrushCameraStampPresses.cpp
    src/pianoroll/mouse/PianoRollDesignPanelPresses.cpp
    src/pianoroll/mouse/PianoRollDesignThemeEdits.cpp
    src/pianoroll/mouse/PianoRollDoubleClick.cpp
    src/pianoroll/mouse/PianoRollDragDispatch.cpp
    src/pianoroll/mouse/PianoRollDragMode.cpp
    src/pianoroll/mouse/PianoRollExpressionDrags.cpp
    src/pianoroll/mouse/PianoRollExpressionEditorPresses.cpp
)
glimmerode_unity_group(library lib_59
    src/pianoroll/mouse/PianoRollExpressionLanePresses.cpp
    src/pianoroll/mouse/PianoRollExpressionPointPresses.cpp
    src/pianoroll/mouse/PianoRollHeaderAndKeyPresses.cpp
    src/pianoroll/mouse/PianoRollHoverTarget.cpp
    src/pianoroll/mouse/PianoRollLaneDrags.cpp
    src/pianoroll/mouse/PianoRollLfoHover.cpp
    src/pianoroll/mouse/PianoRollLfoRegions.cpp
    src/pianoroll/mouse/PianoRollLinkPanelPresses.cpp
)
glimmerode_unity_group(library lib_60
    src/pianoroll/mouse/PianoRollHover.cpp
    src/pianoroll/mouse/PianoRollLfoSpanDrags.cpp
    src/pianoroll/mouse/PianoRollLinkRename.cpp
    src/pianoroll/mouse/PianoRollMenuResults.cpp
    src/pianoroll/mouse/PianoRollMiddleAndGhostPresses.cpp
    src/pianoroll/mouse/PianoRollNoteAreaPresses.cpp
    src/pianoroll/mouse/PianoRollNoteDrags.cpp
    src/pianoroll/mouse/PianoRollNoteHitTests.cpp
)
glimmerode_unity_group(library lib_61
    src/pianoroll/mouse/PianoRollLfoRegionEditor.cpp
    src/pianoroll/mouse/PianoRollNoteDesignPresses.cpp
    src/pianoroll/mouse/PianoRollNoteToolStripPresses.cpp
    src/pianoroll/mouse/PianoRollPanelPresses.cpp
    src/pianoroll/mouse/PianoRollPencilPress.cpp
    src/pianoroll/mouse/PianoRollReleaseGestures.cpp
    src/pianoroll/mouse/PianoRollRightButtonPresses.cpp
    src/pianoroll/mouse/PianoRollSelectionMenu.cpp
)
glimmerode_unity_group(library lib_62
    src/pianoroll/mouse/PianoRollPitchDrags.cpp
    src/pianoroll/mouse/PianoRollPointPress.cpp
    src/pianoroll/mouse/PianoRollPressDispatch.cpp
    src/pianoroll/mouse/PianoRollSettingsPanelDrags.cpp
    src/pianoroll/mouse/PianoRollSettingsPanelPresses.cpp
    src/pianoroll/mouse/PianoRollShortcutOverlayPresses.cpp
    src/pianoroll/mouse/PianoRollToolbarMenus.cpp
    src/pianoroll/mouse/PianoRollToolbarPresses.cpp
)
glimmerode_unity_group(library lib_63
    src/pianoroll/mouse/PianoRollRelease.cpp
    src/pianoroll/mouse/PianoRollWheel.cpp
    src/pianoroll/mouse/PitchTargets.cpp
    src/pianoroll/mouse/TraceMerge.cpp
    src/pianoroll/paint/ClippedDropShadow.cpp
    src/pianoroll/paint/DrawnBoundsRecorder.cpp
    src/pianoroll/paint/FingerprintedLayer.cpp
    src/pianoroll/paint/NoteFill.cpp
)
glimmerode_unity_group(library lib_64
    src/pianoroll/mouse/PianoRollReleaseCommits.cpp
    src/pianoroll/paint/PianoRollActionToolbar.cpp
    src/pianoroll/paint/PianoRollBackground.cpp
    src/pianoroll/paint/PianoRollBrushAndTrace.cpp
    src/pianoroll/paint/PianoRollChopSlices.cpp
    src/pianoroll/paint/PianoRollCurveRunner.cpp
    src/pianoroll/paint/PianoRollDropAndSwapCards.cpp
    src/pianoroll/paint/PianoRollLfoControls.cpp
)
glimmerode_unity_group(library lib_65
    src/pianoroll/mouse/PianoRollScanPanelPresses.cpp
    src/pianoroll/panels/SpectrogramPanel.cpp
)
glimmerode_unity_group(library lib_66
    src/pianoroll/mouse/PianoRollSelectPerformPresses.cpp
    src/pianoroll/paint/PianoRollCornerButtons.cpp
    src/pianoroll/paint/PianoRollKeyColumn.cpp
    src/pianoroll/paint/PianoRollLfoOverlay.cpp
    src/pianoroll/paint/PianoRollLiveTrace.cpp
    src/pianoroll/paint/PianoRollNavigation.cpp
    src/pianoroll/paint/PianoRollNoteLayer.cpp
    src/pianoroll/paint/PianoRollOutOfRangeShading.cpp
)
glimmerode_unity_group(library lib_67
    src/pianoroll/paint/PianoRollNoteRenderer.cpp
    src/pianoroll/paint/PianoRollPainters.cpp
    src/pianoroll/paint/PianoRollPitchPaintHeader.cpp
    src/pianoroll/paint/PianoRollPitchPointLabels.cpp
    src/pianoroll/paint/PianoRollPointMarkers.cpp
    src/pianoroll/paint/PianoRollPositionMarkers.cpp
    src/pianoroll/paint/PianoRollRuler.cpp
    src/pianoroll/paint/PianoRollSegmentBrackets.cpp
)
glimmerode_unity_group(library lib_68
    src/pianoroll/paint/PianoRollSpectrogramOverlay.cpp
    src/pianoroll/paint/PianoRollStatusCards.cpp
    src/pianoroll/paint/PianoRollToolButtonLayout.cpp
    src/pianoroll/paint/PianoRollToolbars.cpp
    src/pianoroll/paint/PitchRibbon.cpp
    src/pianoroll/paint/RollGlyphs.cpp
    src/pianoroll/paint/RollGridComposite.cpp
    src/pianoroll/paint/RollLayerShift.cpp
)
glimmerode_unity_group(library lib_69
    src/pianoroll/paint/ToolbarStripBackdrop.cpp
    src/pianoroll/paint/WholePixelImage.cpp
    src/pianoroll/panels/DesignSliderTexts.cpp
    src/pianoroll/panels/LinkMiniRoll.cpp
    src/pianoroll/panels/NumberField.cpp
    src/pianoroll/panels/PanelControls.cpp
    src/pianoroll/panels/PanelFrame.cpp
    src/pianoroll/panels/PanelLook.cpp
)
glimmerode_unity_group(library lib_70
    src/pianoroll/panels/PianoRollCameraPanel.cpp
    src/pianoroll/panels/PianoRollControllerRecordPanel.cpp
    src/pianoroll/panels/PianoRollDesignPanel.cpp
    src/pianoroll/panels/PianoRollExpressionPreview.cpp
    src/pianoroll/panels/PianoRollForeignNotes.cpp
    src/pianoroll/panels/PianoRollNoteDesignPanel.cpp
    src/pianoroll/panels/PianoRollNumberPanels.cpp
    src/pianoroll/panels/PianoRollSetPitchPanel.cpp
)
glimmerode_unity_group(library lib_71
    src/pianoroll/panels/PianoRollHelpPanel.cpp
    src/pianoroll/panels/PianoRollMpeDefaultsPanel.cpp
    src/pianoroll/panels/RollPaintedControls.cpp
    src/pianoroll/panels/ScanPanelValues.cpp
    src/pianoroll/panels/SegmentLook.cpp
    src/pianoroll/panels/SegmentPath.cpp
    src/pianoroll/panels/SpectrogramNoteExtraction.cpp
    src/pianoroll/panels/ToolCursors.cpp
)
glimmerode_unity_group(library lib_72
    src/pianoroll/panels/PianoRollLinkPanel.cpp
    src/pianoroll/panels/PianoRollPreferencesPanel.cpp
    src/pianoroll/stamps/ChordNaming.cpp
    src/pianoroll/stamps/ChordTables.cpp
    src/pianoroll/stamps/CustomChord.cpp
    src/pianoroll/stamps/PianoRollCustomChordEditor.cpp
    src/pianoroll/stamps/PianoRollPatternBrowser.cpp
    src/pianoroll/stamps/PianoRollStampChords.cpp
)
glimmerode_unity_group(library lib_73
    src/pianoroll/panels/PianoRollRecordingPanel.cpp
    src/pianoroll/panels/PianoRollTuningSnapPanel.cpp
    src/pianoroll/stamps/PianoRollStampGestures.cpp
    src/pianoroll/stamps/PianoRollStampGhost.cpp
    src/pianoroll/stamps/PianoRollStampPainters.cpp
    src/pianoroll/stamps/StampLibrary.cpp
    src/pianoroll/stamps/StampPattern.cpp
    src/pianoroll/tools/FloatingDialogs.cpp
)
glimmerode_unity_group(library lib_74
    src/pianoroll/panels/ScanAudioPanel.cpp
    src/pianoroll/stamps/PianoRollSaveAsPattern.cpp
    src/pianoroll/tools/JoinNotes.cpp
    src/pianoroll/tools/NoteTransforms.cpp
    src/pianoroll/tools/PianoRollArp.cpp
    src/pianoroll/tools/PianoRollChop.cpp
    src/pianoroll/tools/PianoRollChopRepeat.cpp
    src/pianoroll/tools/PianoRollGroove.cpp
)
glimmerode_unity_group(library lib_75
    src/pianoroll/stamps/PianoRollStampPanel.cpp
    src/pianoroll/tools/PianoRollJoin.cpp
    src/pianoroll/tools/PianoRollLfoEditing.cpp
    src/pianoroll/tools/PianoRollNoteCommands.cpp
    src/pianoroll/tools/PianoRollNoteTransforms.cpp
    src/pianoroll/tools/PianoRollPreviewRestore.cpp
    src/pianoroll/tools/PianoRollQuantize.cpp
    src/pianoroll/tools/PianoRollQuickLfo.cpp
)
glimmerode_unity_group(library lib_76
    src/pianoroll/tools/PianoRollRamp.cpp
    src/pianoroll/tools/PianoRollScaleHighlight.cpp
    src/pianoroll/tools/PianoRollSetPitchPrompt.cpp
    src/pianoroll/tools/PianoRollSlicing.cpp
    src/pianoroll/tools/PianoRollStrum.cpp
    src/pianoroll/tools/PianoRollToolKeys.cpp
    src/pianoroll/tools/PianoRollTuneDialog.cpp
    src/pianoroll/tools/PianoRollUnison.cpp
)
glimmerode_unity_group(library lib_77
    src/pianoroll/tools/PianoRollVisualizers.cpp
    src/pianoroll/tools/RampCurves.cpp
    src/pianoroll/tools/RepeatedChop.cpp
    src/pianoroll/tools/StrumChords.cpp
    src/pianoroll/tools/TuneDialogLayout.cpp
    src/pianoroll/view/PianoRollAutoScroll.cpp
    src/pianoroll/view/PianoRollExportPanel.cpp
    src/pianoroll/view/PianoRollExpressionGradient.cpp
)
glimmerode_unity_group(library lib_78
    src/pianoroll/view/PianoRollExpressionGeometry.cpp
    src/pianoroll/view/PianoRollGamepad.cpp
    src/pianoroll/view/PianoRollKeyLabels.cpp
    src/pianoroll/view/PianoRollLaneMenus.cpp
    src/pianoroll/view/PianoRollLoopEnd.cpp
    src/pianoroll/view/PianoRollOverlayPainters.cpp
)
glimmerode_unity_group(library lib_83
    src/platform/AudioFileOpening.cpp
    src/platform/BoundedDocuments.cpp
    src/platform/HostWindowKeys.cpp
    src/platform/NativeWindows.cpp
    src/platform/PlatformClock.cpp
    src/platform/PlatformFolders.cpp
    src/platform/RecursiveCriticalSection.cpp
    src/platform/RegularFileReader.cpp
)
glimmerode_unity_group(library lib_84
    src/platform/SharedMemoryRegion.cpp
    src/platform/SpinLock.cpp
    src/platform/ThreadYield.cpp
    src/platform/UrlOpener.cpp
    src/platform/WakeSignal.cpp
    src/platform/WholeFileWriter.cpp
    src/platform/XEventBacklog.cpp
    src/platform/XlibConnection.cpp
)
glimmerode_unity_group(library lib_85
    src/processor/GlimmerodeAudioProcessor.cpp
    src/processor/GlimmerodeAudioProcessorBlock.cpp
    src/processor/GlimmerodeAudioProcessorCallbacks.cpp
    src/processor/GlimmerodeAudioProcessorLinks.cpp
    src/processor/GlimmerodeAudioProcessorMappings.cpp
    src/processor/GlimmerodeAudioProcessorMidiPorts.cpp
    src/processor/GlimmerodeAudioProcessorRefusedState.cpp
    src/processor/GlimmerodeAudioProcessorServices.cpp
)
glimmerode_unity_group(library lib_86
    src/processor/GlimmerodeAudioProcessorMidiQueues.cpp
    src/processor/GlimmerodeAudioProcessorSettings.cpp
    src/processor/GlimmerodeAudioProcessorSketch.cpp
    src/processor/GlimmerodeAudioProcessorState.cpp
    src/processor/GlimmerodeAudioProcessorTransport.cpp
    src/processor/GlimmerodeAudioProcessorTriggers.cpp
    src/processor/InstanceLinkRegistry.cpp
    src/processor/MetronomeClicks.cpp
)
glimmerode_unity_group(library lib_87
    src/processor/GlimmerodeAudioProcessorStateRestore.cpp
    src/processor/MidiNoteRecorder.cpp
    src/processor/OutputMeters.cpp
    src/processor/PadSampleVoices.cpp
    src/processor/RecordingSlot.cpp
    src/processor/StateCurvePoints.cpp
    src/processor/StateElementWriters.cpp
    src/processor/StateLaneElement.cpp
)
glimmerode_unity_group(library lib_88
    src/processor/StateDocumentText.cpp
    src/processor/StateNoteElement.cpp
    src/processor/StateNumberText.cpp
    src/processor/StateSections.cpp
    src/processor/StateTextElement.cpp
    src/processor/TriggerCuePlayer.cpp
    src/processor/ViewStateExchange.cpp
    src/processor/VoiceBus.cpp
)
glimmerode_unity_group(library lib_89
    src/processor/StateRollElements.cpp
    src/processor/StateTriggerElements.cpp
    src/processor/VoiceGateKey.cpp
)
glimmerode_unity_group(library lib_90
    src/settings/DamagedSettingsNotice.cpp
    src/settings/DiagnosticLog.cpp
    src/settings/ShortcutRegistry.cpp
    src/settings/UserSettings.cpp
)
glimmerode_unity_group(library lib_91
    src/theme/AudioSetupLnF.cpp
    src/theme/ColourTheme.cpp
    src/theme/DrawingHelpers.cpp
    src/theme/GlassCallOutLookAndFeel.cpp
    src/theme/LinkLnF.cpp
    src/theme/ModalBtnLF.cpp
    src/theme/ParameterDisplayName.cpp
    src/theme/ScopedTooltipWindow.cpp
)
glimmerode_unity_group(library lib_92
    src/theme/ThemeManager.cpp
    src/theme/ThemeManagerRollColours.cpp
    src/theme/TipLnF.cpp
    src/theme/UiFonts.cpp
    src/theme/UserThemeList.cpp
)
glimmerode_unity_group(library lib_93
    src/tuning/Arpeggiator.cpp
    src/tuning/LowestPitchClass.cpp
    src/tuning/PitchText.cpp
    src/tuning/ScaleDefinition.cpp
    src/tuning/Tuning.cpp
    src/tuning/TuningApply.cpp
    src/tuning/TuningFiles.cpp
    src/tuning/TuningPresets.cpp
)
glimmerode_unity_group(library lib_94
    src/tuning/panels/ArpDialog.cpp
    src/tuning/panels/ArpKnobLookAndFeel.cpp
    src/tuning/panels/Oscilloscope.cpp
    src/tuning/panels/OscilloscopeViews.cpp
    src/tuning/panels/TraceRaster.cpp
)
glimmerode_unity_group(library lib_95
    src/tuning/panels/OscilloscopeFrame.cpp
    src/tuning/panels/OscilloscopeMouse.cpp
)
glimmerode_unity_group(library lib_96
    src/voice/AudioFileJobs.cpp
    src/voice/AudioToNotes.cpp
    src/voice/AudioToNotesJob.cpp
    src/voice/InputRecorder.cpp
    src/voice/InputRecorderAnalysis.cpp
    src/voice/InputRecorderCallback.cpp
    src/voice/PitchTrackerTimbre.cpp
    src/voice/SpectrogramScanner.cpp
)
glimmerode_unity_group(library lib_97
    src/voice/InputRecorderFiles.cpp
    src/voice/PitchTracker.cpp
    src/voice/SpectrogramScannerAnalysis.cpp
    src/voice/SpectrogramScannerImage.cpp
    src/voice/VoiceCalibration.cpp
    src/voice/VoiceEngineHandOvers.cpp
    src/voice/VoiceEngineNotes.cpp
    src/voice/VoiceEnginePads.cpp
)
glimmerode_unity_group(library lib_98
    src/voice/VoiceEngineRoutes.cpp
    src/voice/VoiceEngineSustain.cpp
    src/voice/VoiceProfile.cpp
    src/voice/calibration/CalibrationSection.cpp
    src/voice/pads/KitFile.cpp
    src/voice/pads/PadSampleFile.cpp
    src/voice/pads/TriggerKitSync.cpp
    src/voice/pads/TriggerPad.cpp
)
glimmerode_unity_group(library lib_99
    src/voice/panel/CurvePad.cpp
    src/voice/panel/GlyphButton.cpp
    src/voice/panel/TakeDragRow.cpp
    src/voice/panel/VoiceLnF.cpp
    src/voice/panel/VoiceSettingsComponent.cpp
    src/voice/panel/VoiceSettingsComponentCardViews.cpp
    src/voice/panel/VoiceSettingsComponentCards.cpp
    src/voice/panel/VoiceSettingsComponentFileInput.cpp
)
glimmerode_unity_group(library lib_100
    src/voice/panel/VoiceKnob.cpp
    src/voice/panel/VoiceSettingsComponentGuided.cpp
    src/voice/panel/VoiceSettingsComponentGuidedPaint.cpp
    src/voice/panel/VoiceSettingsComponentGuidedVowels.cpp
    src/voice/panel/VoiceSettingsComponentHelp.cpp
    src/voice/panel/VoiceSettingsComponentInput.cpp
    src/voice/panel/VoiceSettingsComponentLayout.cpp
    src/voice/panel/VoiceSettingsComponentOut.cpp
)
glimmerode_unity_group(library lib_101
    src/voice/panel/VoiceSettingsComponentMouse.cpp
    src/voice/panel/VoiceSettingsComponentPadEditor.cpp
    src/voice/panel/VoiceSettingsComponentPages.cpp
    src/voice/panel/VoiceSettingsComponentRouteMenu.cpp
    src/voice/panel/VoiceSettingsComponentRoutes.cpp
    src/voice/panel/VoiceSettingsComponentStrips.cpp
    src/voice/panel/VoiceSettingsComponentTeach.cpp
    src/voice/panel/VoiceSettingsComponentTimer.cpp
)
glimmerode_unity_group(library lib_102
    src/voice/panel/VoiceSettingsComponentPaint.cpp
    src/voice/panel/VoiceSettingsComponentTrack.cpp
    src/voice/panel/VoiceSettingsComponentTrigFeedback.cpp
    src/voice/panel/VoiceSettingsComponentTrigMouse.cpp
    src/voice/panel/VoiceSettingsComponentTune.cpp
    src/voice/panel/VoiceSettingsWindow.cpp
    src/voice/panel/VowelMap.cpp
    src/voice/profiles/TypicalVoices.cpp
)
glimmerode_unity_group(library lib_103
    src/voice/panel/VoiceSettingsComponentProfiles.cpp
    src/voice/panel/VoiceSettingsComponentTrigPaint.cpp
    src/voice/profiles/VoicePresetEngine.cpp
    src/voice/profiles/VoiceProfileApply.cpp
    src/voice/profiles/VoiceProfileFiles.cpp
)
glimmerode_unity_group(tests app_01
    tests/app/StandaloneAppTest.cpp
    tests/app/StandaloneSettingsEntryProbes.cpp
)
glimmerode_unity_group(tests dialogs_01
    tests/dialogs/ChopDialogTest.cpp
    tests/dialogs/ComponentHoverLeavesTest.cpp
    tests/dialogs/CustomNoteSettingsDialogTest.cpp
    tests/dialogs/DialogTooltipMoveProbes.cpp
    tests/dialogs/GeneratorDialogCallbacksTest.cpp
    tests/dialogs/GrooveNotesTest.cpp
    tests/dialogs/GrooveSettingsTest.cpp
    tests/dialogs/JoinSettingsDialogTest.cpp
)
glimmerode_unity_group(tests dialogs_02
    tests/dialogs/DialogHoverRepaintTest.cpp
    tests/dialogs/GrooveQuantizeDialogTest.cpp
    tests/dialogs/PitchDivisionDialogTest.cpp
    tests/dialogs/QuantizeEngineTest.cpp
    tests/dialogs/RampStrumDialogTest.cpp
    tests/dialogs/ScaleHighlightDialogTest.cpp
    tests/dialogs/SimplifyDialogTest.cpp
    tests/dialogs/UnisonDialogTest.cpp
)
glimmerode_unity_group(tests editor_01
    tests/editor/BuiltInInstrumentPagesTest.cpp
    tests/editor/CardsAndStatusBarTest.cpp
    tests/editor/CurveDialogWidgetsTest.cpp
    tests/editor/EditorDialogTooltipsTest.cpp
    tests/editor/EditorHoverRepaintTest.cpp
    tests/editor/EditorLayoutTest.cpp
    tests/editor/EditorRollRequestsTest.cpp
    tests/editor/EditorScaledLimitsTest.cpp
)
glimmerode_unity_group(tests editor_02
    tests/editor/EditorTabsKeysAndLifetimeTest.cpp
    tests/editor/EditorTooltipsTest.cpp
    tests/editor/ExposedRepaintTest.cpp
    tests/editor/HeaderMenuPressTest.cpp
    tests/editor/HeaderWidgetsTest.cpp
    tests/editor/ModeOnboardingTest.cpp
    tests/editor/ParamMappingLearnTest.cpp
    tests/editor/ParamMappingStripTest.cpp
)
glimmerode_unity_group(tests editor_03
    tests/editor/FeedbackWatchTest.cpp
    tests/editor/FileMenuAndExportTest.cpp
    tests/editor/PerfOverlayAndWindowTest.cpp
    tests/editor/RoutingDialogHookupTest.cpp
    tests/editor/SettingsMenuTest.cpp
    tests/editor/TakePrintTest.cpp
    tests/editor/TempoStretchAndMetronomeTest.cpp
    tests/editor/VoiceFilesTest.cpp
)
glimmerode_unity_group(tests editor_04
    tests/editor/FileMenuOverlaysTest.cpp
    tests/editor/FirstMicClickAndCardKeysProbes.cpp
    tests/editor/VoiceLiveWiringTest.cpp
    tests/editor/WhatsNewDialogTest.cpp
)
glimmerode_unity_group(tests editor_05
    tests/editor/FloatingSynthWindowsTest.cpp
    tests/editor/MixerPanelTest.cpp
)
glimmerode_unity_group(tests editor_06
    tests/editor/GlimmerodeAudioProcessorEditorTest.cpp
    tests/editor/NewsStoreTest.cpp
    tests/editor/NoteNamesShownTest.cpp
)
glimmerode_unity_group(tests editor_08
    tests/editor/PadFeatureTickTest.cpp
    tests/editor/SynthMenuTest.cpp
)
glimmerode_unity_group(tests engine_01
    tests/engine/ChopExpansionTest.cpp
    tests/engine/OrderedMidiWriterTest.cpp
    tests/engine/SnapshotRunsPlaybackTest.cpp
    tests/engine/TriggerModRouteTest.cpp
)
glimmerode_unity_group(tests files_01
    tests/files/AudioExportCommandsTest.cpp
    tests/files/DamagedFilesTest.cpp
    tests/files/DamagedInputCorpusTest.cpp
    tests/files/FileAuditProbes.cpp
    tests/files/FileAuditProbes2.cpp
    tests/files/FileChoosersTest.cpp
    tests/files/MidiExportCommandsTest.cpp
    tests/files/MpeExportOptionsTest.cpp
)
glimmerode_unity_group(tests files_03
    tests/files/DropPreviewReadersTest.cpp
    tests/files/MidiImportTest.cpp
)
glimmerode_unity_group(tests files_04
    tests/files/FailedSavesTest.cpp
    tests/files/MpeMidiExportTest.cpp
    tests/files/MpeSketchFileTest.cpp
    tests/files/ReadersRefuseWhatIsNoFileTest.cpp
    tests/files/RenderResultDragTest.cpp
    tests/files/SaveFileViaTemporaryTest.cpp
    tests/files/SketchFilesTest.cpp
    tests/files/SketchOpenDialogTest.cpp
)
glimmerode_unity_group(tests files_05
    tests/files/StandardMidiExportTest.cpp
    tests/files/StillImageFileReaderTest.cpp
    tests/files/TemplateFilesTest.cpp
)
glimmerode_unity_group(tests fx_01
    tests/fx/EffectPickerScrollTest.cpp
    tests/fx/MappableParameterTest.cpp
)
glimmerode_unity_group(tests fx_02
    tests/fx/FxChainTest.cpp
    tests/fx/MidiGeneratorTest.cpp
)
glimmerode_unity_group(tests hosting_01
    tests/hosting/HostedInstrumentProcessorTest.cpp
    tests/hosting/InflightMarkerTest.cpp
    tests/hosting/InstrumentParameterNamesTest.cpp
    tests/hosting/SynthHostAudioTest.cpp
    tests/hosting/SynthHostHandOffTest.cpp
    tests/hosting/SynthHostLearnTest.cpp
    tests/hosting/SynthHostLoadTest.cpp
    tests/hosting/SynthHostStateTest.cpp
)
glimmerode_unity_group(tests hosting_02
    tests/hosting/PluginScannerTest.cpp
    tests/hosting/PluginScannerThreadsTest.cpp
    tests/hosting/SynthPageTest.cpp
)
glimmerode_unity_group(tests instrumentpanels_01
    tests/instrumentpanels/BuiltInSamplerPanelTest.cpp
    tests/instrumentpanels/BuiltInSynthShellTest.cpp
    tests/instrumentpanels/KnobCaptionFontTest.cpp
    tests/instrumentpanels/PanelPicturesTest.cpp
)
glimmerode_unity_group(tests instruments_01
    tests/instruments/AllocationCounter.cpp
    tests/instruments/SamplerLoadWhilePlayingTest.cpp
    tests/instruments/SynthSettersWhilePlayingTest.cpp
)
glimmerode_unity_group(tests instruments_02
    tests/instruments/BuiltInSamplerTest.cpp
    tests/instruments/BuiltInSynthBlockRenderingTest.cpp
    tests/instruments/BuiltInSynthDisplayTest.cpp
    tests/instruments/BuiltInSynthParametersTest.cpp
    tests/instruments/BuiltInWavetablesTest.cpp
)
glimmerode_unity_group(tests midiio_01
    tests/midiio/ControllerTakeReductionTest.cpp
    tests/midiio/GamepadInputTest.cpp
    tests/midiio/KeyboardMidiDialogTest.cpp
    tests/midiio/LockCounter.cpp
    tests/midiio/MidiBridgeOutTest.cpp
)
glimmerode_unity_group(tests model_01
    tests/model/CCLanesTest.cpp
    tests/model/ChopBakeTest.cpp
    tests/model/ExpressionEditsTest.cpp
    tests/model/NoteEditsTest.cpp
    tests/model/NoteSharingTest.cpp
    tests/model/PitchEditsTest.cpp
    tests/model/StoreDetailsTest.cpp
    tests/model/UndoTest.cpp
)
glimmerode_unity_group(tests modulation_01
    tests/modulation/LFODialogTest.cpp
    tests/modulation/LfoFilesTest.cpp
    tests/modulation/LfoRenderingTest.cpp
    tests/modulation/LfoRollEditingTest.cpp
    tests/modulation/SavedShapeDeleteTest.cpp
    tests/modulation/VibratoDetectionTest.cpp
)
glimmerode_unity_group(tests pianoroll_01
    tests/pianoroll/AuditionAndMenuProbes.cpp
    tests/pianoroll/BrushStrokeTest.cpp
    tests/pianoroll/FloatingDialogsTest.cpp
    tests/pianoroll/HoverPressAuditProbes.cpp
    tests/pianoroll/NoteEndBoundSequenceProbes.cpp
    tests/pianoroll/NoteMenuCommandsTest.cpp
    tests/pianoroll/RollActionColumnImageTest.cpp
    tests/pianoroll/RollArpTest.cpp
)
glimmerode_unity_group(tests pianoroll_02
    tests/pianoroll/CurveReductionTest.cpp
    tests/pianoroll/GamepadCursorTest.cpp
    tests/pianoroll/GifFileReaderTest.cpp
    tests/pianoroll/GifImageDecoderTest.cpp
    tests/pianoroll/LinkMiniRollTest.cpp
    tests/pianoroll/NoteToolsTest.cpp
    tests/pianoroll/RollDropShadowTest.cpp
    tests/pianoroll/RollEngineLinksTest.cpp
)
glimmerode_unity_group(tests pianoroll_03
    tests/pianoroll/GamepadLimitsTest.cpp
    tests/pianoroll/RollBackgroundTest.cpp
    tests/pianoroll/RollBoundedDrawingTest.cpp
    tests/pianoroll/RollBrushAndTraceTest.cpp
    tests/pianoroll/RollCameraPathLookTest.cpp
    tests/pianoroll/RollCardsTest.cpp
    tests/pianoroll/RollChopAndJoinPointsTest.cpp
    tests/pianoroll/RollClipboardKeysTest.cpp
)
glimmerode_unity_group(tests pianoroll_04
    tests/pianoroll/RollCoordinatesTest.cpp
    tests/pianoroll/RollCutBrushCameraStampPressTest.cpp
    tests/pianoroll/RollDesignPanelsTest.cpp
    tests/pianoroll/RollDialogGlueTest.cpp
    tests/pianoroll/RollDragReleaseOrderTest.cpp
    tests/pianoroll/RollExportPanelTest.cpp
    tests/pianoroll/RollExpressionEditorPressTest.cpp
    tests/pianoroll/RollExpressionEditorTest.cpp
)
glimmerode_unity_group(tests pianoroll_05
    tests/pianoroll/RollExpressionLanePressTest.cpp
    tests/pianoroll/RollFileDropTest.cpp
    tests/pianoroll/RollFrameRepaintTest.cpp
    tests/pianoroll/RollGamepadTest.cpp
    tests/pianoroll/RollGestureSequencesTest.cpp
    tests/pianoroll/RollGestureServicesTest.cpp
    tests/pianoroll/RollGridAndRulerTest.cpp
    tests/pianoroll/RollGridCompositeTest.cpp
)
glimmerode_unity_group(tests pianoroll_06
    tests/pianoroll/RollGrooveTest.cpp
    tests/pianoroll/RollHeaderAndKeyPressTest.cpp
    tests/pianoroll/RollHelpOverlayTest.cpp
    tests/pianoroll/RollHelpPracticeTest.cpp
    tests/pianoroll/RollHelpPrefsCameraTest.cpp
    tests/pianoroll/RollHelpersTest.cpp
    tests/pianoroll/RollHoverAfterPartialPaintTest.cpp
    tests/pianoroll/RollHoverChainTest.cpp
)
glimmerode_unity_group(tests pianoroll_07
    tests/pianoroll/RollHoverStagesTest.cpp
    tests/pianoroll/RollHoverTest.cpp
    tests/pianoroll/RollKeyColumnTest.cpp
    tests/pianoroll/RollKeyNoteSettingsTest.cpp
    tests/pianoroll/RollKeyOrderTest.cpp
    tests/pianoroll/RollLabelsAndRunnerTest.cpp
    tests/pianoroll/RollLaneDragsTest.cpp
    tests/pianoroll/RollLfoOverlayTest.cpp
)
glimmerode_unity_group(tests pianoroll_08
    tests/pianoroll/RollKeysTest.cpp
    tests/pianoroll/RollLfoRegionEditorTest.cpp
    tests/pianoroll/RollLfoRegionsTest.cpp
    tests/pianoroll/RollLinkPanelTest.cpp
    tests/pianoroll/RollLitTargetTest.cpp
    tests/pianoroll/RollLiveTraceTest.cpp
    tests/pianoroll/RollMarkersTest.cpp
    tests/pianoroll/RollMenuResultsTest.cpp
)
glimmerode_unity_group(tests pianoroll_09
    tests/pianoroll/RollMenusAndOverlaysTest.cpp
    tests/pianoroll/RollMiddleAndGhostPressTest.cpp
    tests/pianoroll/RollModelCopyTest.cpp
    tests/pianoroll/RollNavigationTest.cpp
    tests/pianoroll/RollNoteAuditionPitchTest.cpp
    tests/pianoroll/RollNoteDragsTest.cpp
    tests/pianoroll/RollNoteEditsTest.cpp
    tests/pianoroll/RollNoteHelpersTest.cpp
)
glimmerode_unity_group(tests pianoroll_10
    tests/pianoroll/RollNoteAreaPressTest.cpp
    tests/pianoroll/RollNoteHitTestsTest.cpp
    tests/pianoroll/RollNoteLayerCacheTest.cpp
    tests/pianoroll/RollNoteLayerRegionTest.cpp
    tests/pianoroll/RollNoteLayerTest.cpp
    tests/pianoroll/RollNoteMenuTest.cpp
    tests/pianoroll/RollNoteRenderTest.cpp
    tests/pianoroll/RollNoteToolStripTest.cpp
)
glimmerode_unity_group(tests pianoroll_11
    tests/pianoroll/RollNoteToolsTest.cpp
    tests/pianoroll/RollOverlayLinkDesignPressTest.cpp
    tests/pianoroll/RollPaintOrderTest.cpp
    tests/pianoroll/RollPicturesTest.cpp
    tests/pianoroll/RollPitchDragsTest.cpp
    tests/pianoroll/RollPitchPointMenuTest.cpp
    tests/pianoroll/RollPlacedNoteLookTest.cpp
    tests/pianoroll/RollPressDispatchTest.cpp
)
glimmerode_unity_group(tests pianoroll_12
    tests/pianoroll/RollPanelHoverRepaintTest.cpp
    tests/pianoroll/RollQuickLfoTest.cpp
    tests/pianoroll/RollReleaseGesturesTest.cpp
    tests/pianoroll/RollReleaseTest.cpp
    tests/pianoroll/RollRibbonAndChopTest.cpp
    tests/pianoroll/RollRightButtonPressTest.cpp
    tests/pianoroll/RollScanPanelsTest.cpp
    tests/pianoroll/RollScrollShiftTest.cpp
)
glimmerode_unity_group(tests pianoroll_13
    tests/pianoroll/RollRecordingPanelsTest.cpp
    tests/pianoroll/RollSettingsPanelsTest.cpp
    tests/pianoroll/RollSidePanelFrameTest.cpp
    tests/pianoroll/RollSlicingTest.cpp
    tests/pianoroll/RollSmallWindowRowsTest.cpp
    tests/pianoroll/RollSnappingTest.cpp
    tests/pianoroll/RollTickLiveTakeTest.cpp
    tests/pianoroll/RollTickTest.cpp
)
glimmerode_unity_group(tests pianoroll_14
    tests/pianoroll/RollSelectionBoxesTest.cpp
    tests/pianoroll/RollStepsConstnessTest.cpp
    tests/pianoroll/StampChordsTest.cpp
    tests/pianoroll/TakeReductionTest.cpp
    tests/pianoroll/TuneDialogTest.cpp
    tests/pianoroll/VoiceTakeNotesTest.cpp
    tests/pianoroll/WholePixelImageTest.cpp
)
glimmerode_unity_group(tests pianoroll_15
    tests/pianoroll/RollToolPressTest.cpp
    tests/pianoroll/RollToolbarBandTest.cpp
    tests/pianoroll/RollToolbarMenusTest.cpp
    tests/pianoroll/RollToolbarsTest.cpp
    tests/pianoroll/RollTriggerDialogHostTest.cpp
    tests/pianoroll/RollTuneTest.cpp
    tests/pianoroll/RollTuningGridTest.cpp
    tests/pianoroll/RollTuningPanelsTest.cpp
)
glimmerode_unity_group(tests pianoroll_16
    tests/pianoroll/RollUiScaleTest.cpp
    tests/pianoroll/RollUndoStepsTest.cpp
    tests/pianoroll/RollViewDialogsTest.cpp
    tests/pianoroll/RollViewStateTest.cpp
    tests/pianoroll/RollVisualizerTest.cpp
    tests/pianoroll/SimplifyCommandsTest.cpp
    tests/pianoroll/StampToolTest.cpp
    tests/pianoroll/TraceMergeTest.cpp
)
glimmerode_unity_group(tests platform_01
    tests/platform/BoundedDocumentsTest.cpp
    tests/platform/EditorKeyboardHookTest.cpp
    tests/platform/HostWindowKeysTest.cpp
    tests/platform/PlatformFoldersTest.cpp
    tests/platform/RecursiveCriticalSectionTest.cpp
    tests/platform/RegularFileReaderTest.cpp
    tests/platform/SharedMemoryRegionTest.cpp
    tests/platform/SpinLockTest.cpp
)
glimmerode_unity_group(tests platform_02
    tests/platform/WakeSignalTest.cpp
    tests/platform/WholeFileWriterTest.cpp
    tests/platform/XEventBacklogTest.cpp
)
glimmerode_unity_group(tests plugin_02
    tests/plugin/HostedGlimmerode.cpp
    tests/plugin/PluginIdentityTest.cpp
    tests/plugin/PluginRestoreReadingsTest.cpp
    tests/plugin/ScreenGrab.cpp
)
glimmerode_unity_group(tests processor_01
    tests/processor/AllocationCounter.cpp
    tests/processor/EngineRecordDefaultsTest.cpp
    tests/processor/GlimmerodeAudioProcessorBlockTest.cpp
    tests/processor/GlimmerodeAudioProcessorLatencyTest.cpp
    tests/processor/GlimmerodeAudioProcessorPrepareTest.cpp
    tests/processor/GlimmerodeAudioProcessorSettingsTest.cpp
    tests/processor/GlimmerodeAudioProcessorStateTest.cpp
    tests/processor/InstanceLinkRegistryTest.cpp
)
glimmerode_unity_group(tests processor_04
    tests/processor/InstanceLinkTest.cpp
    tests/processor/MidiInputPortsTest.cpp
    tests/processor/MidiNoteRecorderTest.cpp
    tests/processor/MidiQueuesTest.cpp
    tests/processor/OutputExtrasTest.cpp
    tests/processor/ParameterMappingTest.cpp
    tests/processor/PlaybackAllocationTest.cpp
    tests/processor/ProcessorServicesTest.cpp
)
glimmerode_unity_group(tests processor_06
    tests/processor/RecordingSlotTest.cpp
    tests/processor/ScanPlaybackAndPadHitsTest.cpp
    tests/processor/ServicesAllocationTest.cpp
    tests/processor/ServicesThreadTest.cpp
    tests/processor/TriggerSnapshotsTest.cpp
    tests/processor/TriggerWindowRenderTest.cpp
    tests/processor/VoiceBusReadTest.cpp
    tests/processor/VoiceBusTest.cpp
)
glimmerode_unity_group(tests processor_07
    tests/processor/SketchSectionsTest.cpp
    tests/processor/StateChildElementsTest.cpp
    tests/processor/StateDocumentTest.cpp
    tests/processor/StateExactBytesTest.cpp
    tests/processor/StateFuzzTest.cpp
    tests/processor/StateRestoreTest.cpp
    tests/processor/StateTextTest.cpp
    tests/processor/StateUndoHistoryTest.cpp
)
glimmerode_unity_group(tests settings_01
    tests/settings/DiagnosticLogTest.cpp
    tests/settings/ShortcutRegistryTest.cpp
    tests/settings/UserSettingsTest.cpp
)
glimmerode_unity_group(tests theme_01
    tests/theme/DrawingHelpersTest.cpp
    tests/theme/ParameterDisplayNameTest.cpp
    tests/theme/RedirectedProductFolder.cpp
    tests/theme/RollColoursTest.cpp
    tests/theme/ThemeManagerTest.cpp
    tests/theme/UiFontsTest.cpp
    tests/theme/UserThemeListTest.cpp
)
glimmerode_unity_group(tests tuning_01
    tests/tuning/ArpDialogTest.cpp
    tests/tuning/ArpeggiatorTest.cpp
    tests/tuning/OscilloscopeTest.cpp
    tests/tuning/PitchTextTest.cpp
    tests/tuning/ScaleTableTest.cpp
    tests/tuning/TraceRasterTest.cpp
    tests/tuning/TuningApplyTest.cpp
    tests/tuning/TuningFilesTest.cpp
)
glimmerode_unity_group(tests voice_01
    tests/voice/AllocationCounter.cpp
    tests/voice/AnalysisThreadTest.cpp
    tests/voice/AudioFileDecodeTest.cpp
    tests/voice/AudioToNotesTest.cpp
    tests/voice/TriggerKitEdgesTest.cpp
    tests/voice/TriggerKitTest.cpp
    tests/voice/VoiceHandOverThreadTest.cpp
    tests/voice/VoiceLiveChainThreadTest.cpp
)
glimmerode_unity_group(tests voice_02
    tests/voice/InputRecorderTest.cpp
    tests/voice/VoicePresetEngineEdgesTest.cpp
    tests/voice/VoiceProfileEdgesTest.cpp
)
glimmerode_unity_group(tests voice_11
    tests/voice/VoiceAuditProbes.cpp
    tests/voice/panel/CalPageProfileTest.cpp
    tests/voice/panel/FileInputTest.cpp
    tests/voice/panel/GuidedSetupAdvanceTest.cpp
    tests/voice/panel/PadTeachingTest.cpp
    tests/voice/panel/PadsAcrossPanelsTest.cpp
    tests/voice/panel/PageControlsTest.cpp
    tests/voice/panel/PanelCardLabelsTest.cpp
)
glimmerode_unity_group(tests voice_15
    tests/voice/panel/GuidedSetupTest.cpp
    tests/voice/panel/PanelCardViewsTest.cpp
    tests/voice/panel/PanelGroupCaptionsTest.cpp
    tests/voice/panel/PanelScreenshotsTest.cpp
    tests/voice/panel/PanelSurfaceTest.cpp
    tests/voice/panel/PanelTimerWatchTest.cpp
    tests/voice/panel/TrigPageMouseTest.cpp
    tests/voice/panel/TriggerFeedbackTest.cpp
)
glimmerode_unity_group(tests voice_16
    tests/voice/panel/InputLevelTicksTest.cpp
    tests/voice/panel/TriggerPageViewTest.cpp
    tests/voice/panel/VoicePanelLayoutTest.cpp
    tests/voice/panel/VoicePanelRoutesTest.cpp
    tests/voice/panel/VoicePanelTabsTest.cpp
    tests/voice/panel/VoicePanelWidgetsTest.cpp
    tests/voice/panel/VoiceSettingsWindowTest.cpp
)
