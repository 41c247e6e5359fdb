#!/usr/bin/python3
# The real-time check: the render path's sources compile with clang 19 and
# -Werror=function-effects, and every function marked QB_REALTIME (the compiler's nonblocking
# effect under clang 19 and later) reaches, call by call, nothing that may allocate, lock, block
# or log.
#
# Clang 19 checks the mark itself: every declaration and the definition carry it alike, and no
# conversion adds it to a function that lacks it. It does not yet follow calls, so this check
# does, over the same translation units through clang 19's own parser (libclang), by the rules
# of the compiler's function-effect analysis:
#   - a marked function's body holds no new, delete, throw or try, and no static or
#     thread_local variable that must be initialised at run time;
#   - each function it calls is marked itself, or is one of the library entry points that
#     Platform/RealTime/RealTimeSafeCalls.h declares safe with its reason, or is a compiler
#     builtin, or is a function whose body this translation unit sees (an inline function or a
#     template, not virtual) and that passes the same rules;
#   - a call through a pointer or a virtual call needs a marked pointer or a marked function.
# A function that overrides a marked virtual function takes the mark from it (clang gives the
# override the effect of the function it overrides), so its body is checked too.
# What it cannot see yet: destructors that end a temporary's or a local's life (libclang shows
# no call for them), and calls inside a template that depend on its arguments.
#
# Usage: tools/realtime-check.py [--root ROOT] [--jobs N] [SOURCE...]
#   Without sources it checks the render path listed in RENDER_PATH below. The exit status is 1
#   when a source fails to compile or a marked function breaks the rules, 2 when clang 19 or its
#   Python bindings are missing.
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

CLANG = "clang++-19"
LIBCLANG = "/usr/lib/llvm-19/lib/libclang-19.so.1"

# The sources the render and worker threads run through: the real-time kit, the platform's
# render units, the graph, the file player's render side, the engine's units, the kernels and
# the effects' processing.
RENDER_PATH = [
    "Platform/RealTime/*.cpp",
    "Platform/Audio/AudioBufferStorage.cpp",
    "Platform/Audio/AudioBuffers.cpp",
    "Platform/Audio/AudioProcessor.cpp",
    "Platform/Audio/DriftCorrectedRing.cpp",
    "Platform/Audio/FormatConverterProcessor.cpp",
    "Platform/Audio/LevelMeter.cpp",
    "Platform/Audio/MatrixMixer.cpp",
    "Platform/Audio/MultichannelMixer.cpp",
    "Platform/Audio/OutputProcessor.cpp",
    "Platform/Audio/SampleRateConverter.cpp",
    "Platform/Audio/TimeStretcher.cpp",
    "Classes/DJAudioUnits/*.cpp",
    "Classes/QBFilePlayer/QBAbstractFilePlayer.cpp",
    "Classes/QBFilePlayer/QBAudioBuffer.cpp",
    "Classes/QBFilePlayer/QBAudioFilePlayer.cpp",
    "Classes/QBFilePlayer/QBAudioThreadManager.cpp",
    "Classes/QBFilePlayer/QBPlayerSpectrum.cpp",
    "Classes/audio/DJRecorder.cpp",
    "Classes/audio/DJTResampler.cpp",
    "Classes/audio/QBAudioMixer.cpp",
    "Classes/audio/QBAudioSampler.cpp",
    "Classes/audio/QBLimiter.cpp",
    "Classes/audio/QBQueueWithCArrayImpl.cpp",
    "Classes/audio/QBTimePitchDirect.cpp",
    "Classes/decks/QBScratchingController.cpp",
    "Classes/dsp/*.cpp",
    "Classes/effects/*.cpp",
    "Classes/effects/engine/*.cpp",
    "Classes/model/QBRealTimeProcessingDelegate.cpp",
]

# Sources of the render path the check does not read yet, each with what stands in the way
# (source: reason). None today. The runtime allocation counter of the test build watches
# whatever is listed here.
NOT_COVERED = {}

SAFE_CALLS_HEADER = "Platform/RealTime/RealTimeSafeCalls.h"

# Marked functions whose calls are not followed yet, each with what stands in the way; the
# runtime allocation counter of the test build still watches them.
NOT_FOLLOWED = {
    "platform::AudioProcessor::notify":
        "calls the render notifications through plain function pointers; their type takes the "
        "mark once every notification is marked",
    "platform::AudioProcessor::pullInput":
        "calls an input's render callback through a plain function pointer",
    "platform::OutputProcessor::renderSlice":
        "calls the output's render hook through a plain function pointer",
    "platform::SampleRateConverter::render":
        "calls the converter's pull function through a plain function pointer",
    "QBAudioRenderer::renderInputs":
        "calls each input's render callback through a plain function pointer",
    "QBAudioSampler::renderPlayer":
        "calls the sampler player's render callback through a plain function pointer",
    "DJTResampler::privateProcessBuffer":
        "calls the player's virtual currentTimeInSeconds(), which the players implement unmarked",
    "platform::OutputProcessor::renderDevice":
        "asks the output device for its rate through a virtual function the devices implement unmarked",
    "QBAudioFilePlayer::renderRead":
        "calls virtual functions of the player and its readers (duration(), the delegate's), "
        "which the readers implement unmarked",
    "QBAudioFilePlayer::takeOverSlipMode":
        "calls duration() of the input-data delegate, a virtual function whose readers are not marked",
    "QBPlayerSpectrum::processLeftChannel":
        "the spectrum's FFT kernels (CWOverlapBufferProcessor, CWFFTManager) are not marked yet",
    "QBPlayerSpectrum::Impl::cwOverlapBufferProcessorHasNewChunk":
        "the spectrum's FFT kernels (CWOverlapBufferProcessor, CWFFTManager) are not marked yet",
    "QBScratchingController::rateForRenderCycleAtCurrentTimeBufferSize":
        "calls the controller's own virtual functions (isScratching, updateFrequencyChanged, "
        "instantStop), the deck's ScratchableElement::songLoaded and its clock through a plain "
        "function pointer, none of them marked yet",
    "DJTResampler::processBuffer":
        "calls the rate delegate's virtual functions (QBRateDelegate), which the deck side "
        "implements unmarked",
}


def compile_flags(root):
    return ["-std=c++20", "-I" + root, "-I" + os.path.join(root, "External/Pellucor"),
            "-isystem", "/usr/include/qm-dsp",
            "-isystem", "/usr/include/x86_64-linux-gnu/qt6",
            "-isystem", "/usr/include/x86_64-linux-gnu/qt6/QtCore"]


def safe_calls(root):
    """The qualified names that the safe-calls header declares, each with its reason."""
    text = open(os.path.join(root, SAFE_CALLS_HEADER), encoding="utf-8").read()
    names = re.findall(r'\{\s*"([^"]+)"\s*,\s*(?:"[^"]+"\s*)+\}', text)
    if not names:
        raise SystemExit(f"{SAFE_CALLS_HEADER} declares no safe call")
    return set(names)


def sources(root, patterns):
    import glob
    found = []
    for pattern in patterns:
        matches = sorted(glob.glob(os.path.join(root, pattern)))
        if not matches:
            raise SystemExit(f"realtime check: {pattern} matches no source")
        found.extend(m for m in matches if os.path.relpath(m, root) not in NOT_COVERED)
    return found


def marked(type_spelling):
    return "__attribute__((nonblocking))" in type_spelling


def qualified_name(cursor):
    parts = []
    while cursor is not None and cursor.kind.name != "TRANSLATION_UNIT":
        if cursor.spelling:
            parts.append(cursor.spelling)
        cursor = cursor.semantic_parent
    return "::".join(reversed(parts))


class Analysis:
    """The call rules over one translation unit."""

    def __init__(self, ci, trees, safe):
        self.ci = ci
        self.root = os.path.realpath(trees[0]) + os.sep
        self.trees = tuple(os.path.realpath(tree) + os.sep for tree in trees)
        self.safe = safe
        self.caller = None    # the marked function whose body is being followed
        self.verdict = {}     # USR of an unmarked function -> None when it passes, else the reason

    def in_tree(self, cursor):
        location = cursor.location
        return location.file is not None and os.path.realpath(location.file.name).startswith(self.trees)

    def where(self, cursor):
        location = cursor.location
        path = os.path.relpath(location.file.name, self.root) if location.file else "?"
        return f"{path}:{location.line}"

    def callee_problem(self, call):
        """Why a call breaks the rules, or None."""
        kinds = self.ci.CursorKind
        callee = call.referenced
        if callee is None:
            # Inside a template, a call that depends on its arguments is resolved only when
            # it is instantiated: left to the instantiation's caller.
            return None
        if callee.kind in (kinds.VAR_DECL, kinds.PARM_DECL, kinds.FIELD_DECL):
            pointee = callee.type.get_canonical().get_pointee()
            spelling = pointee.spelling if pointee.spelling else callee.type.spelling
            return None if marked(spelling) or marked(callee.type.spelling) else \
                f"calls through {callee.spelling}, a pointer to a function that is not marked"
        if callee.kind not in (kinds.FUNCTION_DECL, kinds.CXX_METHOD, kinds.CONSTRUCTOR,
                               kinds.DESTRUCTOR, kinds.CONVERSION_FUNCTION, kinds.FUNCTION_TEMPLATE):
            return None
        if marked(callee.type.spelling):
            return None
        name = qualified_name(callee)
        if name in self.safe or f"{self.caller} calls {name}" in self.safe or callee.spelling.startswith(("__builtin_", "__atomic_")):
            return None
        if callee.kind == kinds.CONSTRUCTOR and callee.is_default_constructor() and \
                callee.get_definition() is None:
            return None   # an implicit constructor of a trivial type
        if callee.kind in (kinds.CXX_METHOD, kinds.DESTRUCTOR) and callee.is_virtual_method():
            return f"calls {name}, a virtual function that is not marked"
        definition = callee.get_definition()
        if definition is None:
            return f"calls {name}, which is not marked and whose body this file does not see"
        reason = self.inferred(definition)
        return None if reason is None else f"calls {name}, which {reason}"

    def inferred(self, definition):
        usr = definition.get_usr()
        if usr in self.verdict:
            return self.verdict[usr]
        self.verdict[usr] = None   # a recursion passes unless something else fails
        problem = self.body_problem(definition)
        self.verdict[usr] = None if problem is None else f"{problem[1]} ({self.where(problem[0])})"
        return self.verdict[usr]

    def body_problem(self, function):
        """The first node in a function's body that breaks the rules, with why; or None."""
        return next(self.body_problems(function), None)

    def body_problems(self, function):
        """Each node in a function's body that breaks the rules, with why."""
        kinds = self.ci.CursorKind
        stack = list(function.get_children())[::-1]
        while stack:
            node = stack.pop()
            kind = node.kind
            if kind == kinds.CXX_NEW_EXPR:
                yield node, "allocates with new"
            if kind == kinds.CXX_DELETE_EXPR:
                yield node, "frees with delete"
            if kind == kinds.CXX_THROW_EXPR:
                yield node, "throws"
            if kind == kinds.CXX_TRY_STMT:
                yield node, "catches"
            if kind == kinds.VAR_DECL and node.storage_class in (self.ci.StorageClass.STATIC,) \
                    and node.semantic_parent == function and not node.type.is_const_qualified():
                yield node, f"holds the static variable {node.spelling}"
            if kind == kinds.VAR_DECL and node.tls_kind != self.ci.TLSKind.NONE and \
                    node.semantic_parent == function:
                yield node, f"holds the thread_local variable {node.spelling}"
            if kind == kinds.CALL_EXPR:
                reason = self.callee_problem(node)
                if reason is not None:
                    yield node, reason
            if kind in (kinds.LAMBDA_EXPR,):
                continue    # a lambda's body runs where it is called, checked there
            stack.extend(list(node.get_children())[::-1])

    def marked_definitions(self, unit):
        kinds = self.ci.CursorKind
        functions = (kinds.FUNCTION_DECL, kinds.CXX_METHOD, kinds.CONSTRUCTOR, kinds.DESTRUCTOR,
                     kinds.CONVERSION_FUNCTION)
        stack = [unit.cursor]
        while stack:
            node = stack.pop()
            if node.kind in functions:
                if node.is_definition() and self.in_tree(node) and marked(node.type.spelling):
                    yield node
                continue
            if node.location.file is not None and not self.in_tree(node):
                continue
            stack.extend(node.get_children())


def analyse(root, source, safe):
    import clang.cindex as ci
    if not ci.Config.loaded:
        ci.Config.set_library_file(LIBCLANG)
    # Clang 19's own check of the mark comes with the parse: a declaration and a definition
    # that differ, or a conversion that adds the mark, is an error.
    unit = ci.Index.create().parse(source, args=[*compile_flags(root), "-Werror=function-effects"])
    errors = [d for d in unit.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        return [f"{d.location.file}:{d.location.line}: {d.spelling}" for d in errors[:5]], 0
    analysis = Analysis(ci, [root, os.path.dirname(source)], safe)
    problems, count = [], 0
    for function in analysis.marked_definitions(unit):
        count += 1
        name = qualified_name(function)
        if name in NOT_FOLLOWED:
            continue
        analysis.caller = name
        for node, reason in analysis.body_problems(function):
            problems.append(f"{analysis.where(node)}: {name} is marked QB_REALTIME and {reason}")
    return problems, count


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("sources", nargs="*")
    arguments = parser.parse_args()
    root = os.path.realpath(arguments.root)
    try:
        import clang.cindex  # noqa: F401
    except ImportError:
        print("realtime check: the Python bindings of clang 19 (python3-clang-19) are missing")
        return 2
    if subprocess.run(["which", CLANG], capture_output=True).returncode != 0:
        print(f"realtime check: {CLANG} is missing")
        return 2
    safe = safe_calls(root)
    files = [os.path.realpath(s) for s in arguments.sources] or sources(root, RENDER_PATH)
    problems, marked_count = [], 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=arguments.jobs) as pool:
        for found, count in pool.map(analyse, [root] * len(files), files, [safe] * len(files)):
            problems.extend(found)
            marked_count += count
    seen = set()
    for problem in problems:
        if problem not in seen:
            seen.add(problem)
            print(problem)
    if problems:
        print(f"realtime check: {len(seen)} problem(s) in {len(files)} source(s). A function marked "
              "QB_REALTIME runs on a render or worker thread: hand the work over through the "
              "real-time kit, mark what it calls, or declare a library call safe, with its reason, "
              f"in {SAFE_CALLS_HEADER}.")
        return 1
    print(f"realtime check: {len(files)} sources compile with -Werror=function-effects; "
          f"{marked_count} marked definitions call nothing that may allocate, lock, block or log")
    return 0


if __name__ == "__main__":
    sys.exit(main())
