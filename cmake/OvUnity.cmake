# Batched test programs (OV_UNITY_TESTS): each test program compiles its files in batches of about
# OV_UNITY_BATCH, one generated source per batch that includes them one after the other. A test file
# spends most of its compile time on the same headers (GoogleTest, Qt, the library's own), so a batch
# parses them once for several files. scripts/test turns it on; a developer's tree stays one object per
# file, so that a change to one test file compiles that file alone.
#
# The generated sources include each file by its path below the repository root, which every test
# program has as an include folder, never by an absolute path: ccache (scripts/build sets its base_dir
# to the checkout) then sees the same command line and the same preprocessed text in every clone, and a
# clone in another folder hits the cache the first clone filled. (CMake's own unity sources include
# absolute paths, which would miss it.)
#
# A batch is one translation unit, so the files in it share their anonymous namespaces and file-local
# names. A file that cannot share one stays a compile of its own:
# - files that Qt's moc reads (Q_OBJECT, or an included "<name>.moc"): moc works per source file;
# - files that include Xlib (its macros None, Bool, Status would break the headers of later files);
# - files with compile options or definitions of their own (set_source_files_properties);
# - the files named in OV_UNITY_ALONE below, each with the reason.
# Which files meet in a batch depends on the batch size and on the files a tree builds: the list is made
# for batches of 8 of every test file, and OV_UNITY_ALONE_TSAN adds those that clash in the
# ThreadSanitizer tree, which builds only the files of its suites and so meets other neighbours. (A file
# taken out of a batch moves the batches after it: a change to either list wants a batched build of
# the programs it touches in both kinds of tree.) A new test file that clashes with a neighbour fails
# the batched build (scripts/test): rename its file-local name, or add it to the list.
# Batches of 8 cut the test programs' compile time by more than half; larger ones meet more clashes
# and leave fewer compiles to run side by side at the end of a build.
option(OV_UNITY_TESTS "Compile each test program's files in batches (scripts/test turns it on)" OFF)
set(OV_UNITY_BATCH 8 CACHE STRING "Test files per batch of a batched test program (OV_UNITY_TESTS)")
# The libraries the same way (OV_UNITY_LIBRARIES): their files are small, one class each, and most of a
# file's compile time goes to the headers it shares with its neighbours (Qt, Boost, the library's own).
# scripts/test and scripts/run turn it on, so the program a user builds is compiled as the tests saw it.
# The same rules keep a file alone; a library's generated sources (below the build tree) stay alone too:
# they are large and compile on their own anyway. Files that cannot share a batch with their neighbours
# are in OV_UNITY_ALONE_LIBRARIES, each with the reason.
option(OV_UNITY_LIBRARIES "Compile each library's files in batches (scripts/test and scripts/run turn it on)" OFF)
set(OV_UNITY_LIBRARY_BATCH 8 CACHE STRING "Files per batch of a batched library (OV_UNITY_LIBRARIES)")

# Paths below the repository root.
set(OV_UNITY_ALONE
  # Each defines a file-local name (a helper, a fixture, a constant) that another file of its program
  # defines too, or calls one that another file overloads or that a using-directive of another file
  # brings in: in one batch the two would clash.
  app/dialogs/tests/xcb/OptionsDialogXcbTest.cpp
  app/dialogs/tests/xcb/OptionsMidiSubformXcbTest.cpp
  app/forms/tests/PanelFormsTest.cpp
  app/forms/tests/xcb/WTOscPanelXcbTest.cpp
  app/main/tests/ModuleStartTest.cpp
  app/main/tests/xcb/ProgramXcbTest.cpp
  drivers/tests/WASAPIEndpointTest.cpp
  drivers/tests/WASAPITransferTest.cpp
  framework/tests/xcb/QuickHybridXcbTest.cpp
  importer/tests/EffectRegistrationTest.cpp
  importer/tests/Vesk1RecordTest.cpp
  libs/ov-sound/tests/ItemFactoryTest.cpp
  libs/ov-sound/tests/ItemModelTest.cpp
  libs/ov-sound/tests/ModuleItemsTest.cpp
  libs/ov-sound/tests/ReaderFaultTest.cpp
  libs/ovlibs/abFramework/host/tests/AsioLivePlayTest.cpp
  libs/ovlibs/abFramework/tests/MasterClockMidiTest.cpp
  libs/ovlibs/zgl/tests/ListValueEditorTest.cpp
  libs/ovlibs/zgl/tests/SwitchControlTest.cpp
  libs/ovlibs/zgl/tests/TextEditControlTest.cpp
  libs/ovlibs/zgl/tests/TextEditLayoutTest.cpp
  libs/ovlibs/zgl/tests/TreeControlTest.cpp
  libs/ovlibs/zgl/tests/ValueEditControlTest.cpp
  libs/ovlibs/zgl/tests/xcb/DialogXcbTest.cpp
  libs/ovlibs/zgl/tests/xcb/FormWindowXcbTest.cpp
  libs/ovlibs/zgl/tests/xcb/SubFormWindowXcbTest.cpp
  libs/ovlibs/zgl/tests/xcb/TextEditWindowXcbTest.cpp
  libs/ovlibs/zgl/tests/xcb/TreeWindowXcbTest.cpp
  libs/ovlibs/zgl/tests/xcb/ValueEditWindowXcbTest.cpp
  libs/product-administration/tests/InstallationStateTest.cpp
  libs/product-administration/tests/InstalledProductsCacheTest.cpp
  libs/product-administration/tests/ProductAdminTest.cpp
  libs/product-administration/tests/ProductContainerTest.cpp
  libs/product-administration/tests/ProductHintsTest.cpp
  libs/product-administration/tests/ProductInfoFileTest.cpp
  libs/soundlib/tests/SoundCommandsTest.cpp
  synth/instrument/tests/FactorySweepTest.cpp
  synth/modules/tests/FBSaturatorTest.cpp
  synth/modules/tests/FilterPackTest.cpp
  synth/modules/tests/MasterEffectKernelTest.cpp
  synth/modules/tests/ModulationOscillatorTest.cpp
  synth/modules/tests/ModulatorPresetTest.cpp
  synth/modules/tests/NoiseOscTest.cpp
  synth/modules/tests/SaturnStateTest.cpp
  synth/modules/tests/SingleMasterEffectTest.cpp
  synth/modules/tests/StepperPerformerTest.cpp
  synth/modules/tests/VoiceModulatorTest.cpp
  synth/modules/tests/WavetableOSCTest.cpp
  synth/panels/tests/EnvelopeDisplayTest.cpp
  # Benchmark files with a file-local name of the same kind.
  libs/ovlibs/abFramework/bench/SampleConverterBench.cpp
  libs/ovlibs/zgl/bench/FormBench.cpp
  libs/ovlibs/zgl/bench/FormManagerBench.cpp
  libs/product-administration/bench/ProductScanBench.cpp
  libs/soundlib/bench/ScanBench.cpp
  libs/soundlib/bench/SoundDatabaseBench.cpp
  synth/engine/bench/RenderBench.cpp
  synth/panels/bench/SaturnPanelsBench.cpp
)

# Only in the ThreadSanitizer tree, where each meets a neighbour that the full batches keep apart from it.
set(OV_UNITY_ALONE_TSAN
  # Its file-wide using-declaration of the pool's RegularAllocator meets the atomic pool's of
  # AtomicRegularAllocatorTest.cpp.
  libs/ovlibs/gp/tests/RegularAllocatorTest.cpp
  # Its Probe meets OperationTestSupport's, which EngineLifecycleTest.cpp's using-directive brings in.
  libs/product-administration/tests/EngineLogTest.cpp
)

# Library files that cannot share a batch (OV_UNITY_LIBRARIES), each with the reason.
set(OV_UNITY_ALONE_LIBRARIES
  # Each defines a file-local name (a helper, a constant, a guard type) that a neighbour of its batch
  # defines too.
  app/dialogs/OptionsDialogForm_HALVION.cpp
  drivers/jack/JackAudioDevice_ZSA.cpp
  importer/model/MainModule_V2IMPORT.cpp
  libs/ovlibs/abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSARoutingForm_AB.cpp
  libs/ovlibs/abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASetupDialog_AB.cpp
  libs/ovlibs/abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASoundCardForm_AB.cpp
  libs/ovlibs/abFramework/MasterClockMidi_AB.cpp
  libs/ovlibs/abFramework/host/InterfaceZSASettings_AB.cpp
  libs/ovlibs/zgl/Core/src/Controls/TextEditControl_ZGL.cpp
  libs/ovlibs/zgl/Core/src/Controls/ValueEditControl_ZGL.cpp
  libs/product-administration/engine/EngineProductQueries_RD3.cpp
  libs/product-administration/engine/OperationManager_RD3.cpp
  libs/product-administration/productinfo/ProductInfo_RD3.cpp
  libs/product-administration/resources/ResourcePackageInfo_RD3.cpp
  libs/soundlib/Browser/ProgramListForm_SND.cpp
  libs/soundlib/InstrumentState_SND.cpp
  libs/soundlib/Instrument_SND.cpp
  libs/soundlib/PresetManagerIndexList_SND.cpp
  platform/midi/ScriptedMidiPorts.cpp
  synth/engine/HalvionAudioSettings_HALVION.cpp
  synth/engine/ParameterValueBlock_HALVION.cpp
  synth/modules/LFOMotion_DSP.cpp
  synth/modules/SingleMasterEffect_DSP.cpp
  synth/modules/Wavetable_DSP.cpp
)

# Writes the file only when its text changes, so that a new configure run does not recompile batches.
function(ov_unity_write path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

# The sources of a batch can be batched: a C++ file of our tree that no rule above keeps alone.
function(ov_unity_batchable target source out_var)
  set(${out_var} OFF PARENT_SCOPE)
  if(NOT source MATCHES "\\.cpp$" OR NOT IS_ABSOLUTE ${source} OR NOT EXISTS ${source})
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  if(rel MATCHES "^\\.\\./" OR rel IN_LIST OV_UNITY_ALONE OR rel IN_LIST OV_UNITY_ALONE_LIBRARIES)
    return()
  endif()
  file(RELATIVE_PATH in_build ${PROJECT_BINARY_DIR} ${source})
  if(NOT in_build MATCHES "^\\.\\./")
    return()
  endif()
  if(OV_TSAN AND rel IN_LIST OV_UNITY_ALONE_TSAN)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(p COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(v ${source} DIRECTORY ${dir} ${p})
    if(v)
      return()
    endif()
  endforeach()
  file(READ ${source} text)
  if(text MATCHES "Q_OBJECT|Q_GADGET|#include \"[^\"]*\\.moc\"")
    return()
  endif()
  # Qt's moc finds a class's header through the source file of the same name: the source stays a file
  # of the target while its header declares a moc class.
  get_filename_component(stem ${source} NAME_WLE)
  get_filename_component(folder ${source} DIRECTORY)
  foreach(header ${folder}/${stem}.h ${folder}/${stem}_p.h)
    if(EXISTS ${header})
      file(READ ${header} header_text)
      if(header_text MATCHES "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
        return()
      endif()
    endif()
  endforeach()
  # Xlib's macros (None, Bool, Status, True) would break the headers of the files after it.
  if(text MATCHES "#include <(X11/(Xlib|Xutil|Xatom|extensions/)|xcb/)")
    return()
  endif()
  set(${out_var} ON PARENT_SCOPE)
endfunction()

# Replaces the batchable sources of one target by batches of about `size` files, in the files' own
# order (so a test program registers its tests in the order it did).
function(ov_unity_batch_target target size)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(kept "")
  set(batchable "")
  foreach(s IN LISTS sources)
    set(path ${s})
    if(NOT s MATCHES "^\\$<" AND NOT IS_ABSOLUTE ${s})
      set(path ${dir}/${s})
    endif()
    ov_unity_batchable(${target} ${path} ok)
    if(ok)
      list(APPEND batchable ${path})
    else()
      list(APPEND kept ${s})
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  # Batches of near-equal size: a last batch of one or two files would gain nothing.
  math(EXPR batches "(${count} + ${size} - 1) / ${size}")
  set(unity_dir ${PROJECT_BINARY_DIR}/unity/${target})
  set(made "")
  set(index 0)
  foreach(b RANGE 1 ${batches})
    math(EXPR end "${count} * ${b} / ${batches}")
    set(begin ${index})
    set(text "// Generated: a batch of ${target}'s files, compiled as one (cmake/OvUnity.cmake).\n")
    while(index LESS end)
      list(GET batchable ${index} path)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      # Qt's keyword "slots" is a macro (for nothing), and our headers name members "slots": a file
      # whose headers come after Qt's would lose them. Our headers declare slots with Q_SLOTS.
      if(NOT index EQUAL begin)
        string(APPEND text "#undef slots\n")
      endif()
      string(APPEND text "#include \"${rel}\"\n")
      math(EXPR index "${index} + 1")
    endwhile()
    set(unity ${unity_dir}/${target}_${b}.cpp)
    ov_unity_write(${unity} "${text}")
    list(APPEND made ${unity})
    # A batch is rebuilt when one of its files changes (the compiler's dependency file says so) and
    # rewritten when the list of files changes (the sources are globbed at configure time).
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${made} ${kept})
  # The test files are included, so GCC takes them for headers and warns of every fixture in an
  # anonymous namespace that a TEST_F class derives from; in a file of its own it is the main file.
  set_source_files_properties(${made} DIRECTORY ${dir} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

function(ov_unity_test_programs)
  if(OV_UNITY_TESTS)
    ov_test_programs(programs)
    # The benchmark programs too: the CI builds them to keep them compiling.
    ov_programs_ending("_bench" benchmarks)
    foreach(t IN LISTS programs benchmarks)
      ov_unity_batch_target(${t} ${OV_UNITY_BATCH})
    endforeach()
  endif()
  if(OV_UNITY_LIBRARIES)
    get_property(targets GLOBAL PROPERTY OV_LAYER_TARGETS)
    foreach(t IN LISTS targets)
      if(TARGET ${t})
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
          ov_unity_batch_target(${t} ${OV_UNITY_LIBRARY_BATCH})
        endif()
      endif()
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ov_unity_test_programs)
