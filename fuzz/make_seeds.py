#!/usr/bin/env python3
"""Writes the hand-made seed files of the fuzz corpus (fuzz/corpus/<target>/seed-*).

Run from anywhere: python3 fuzz/make_seeds.py. Files found by fuzzing (crash-*, found-*) are
kept as they are; only seed-* files are rewritten.
"""
import json
import os
import random
import re
import struct
import subprocess
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def parameter_ids():
    text = open(os.path.join(ROOT, "core", "ParameterIds.h")).read()
    src = '#include "core/ParameterIds.h"\n#define ID(x) #x,\n#define ID_AT(x,n) #x,\nQUAVORINE_PARAMETER_IDS(ID, ID_AT)\n'
    out = subprocess.run(["g++", "-E", "-P", "-I" + ROOT, "-x", "c++", "-"], input=src, capture_output=True,
                         text=True, check=True).stdout.strip().splitlines()[-1]
    del text
    return re.findall(r'"(k\w+)"', out)


IDS = parameter_ids()
PARAMS = IDS[:IDS.index("kNumParams")]
GUI = IDS[IDS.index("kGUISavedParams"):IDS.index("kGUIControls") + 1]
CURVE = "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1"


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def zipchunk(text):
    return b"ZIP " + zlib.compress(text.encode() + b"\0", 9)


def program(rng, name, full=True):
    values = {k: round(rng.random(), 6) for k in (PARAMS if full else PARAMS[:12])}
    return {"parameters": values, "gui_parameters": {k: 4 if i in (4, 5, 6) else 0 for i, k in enumerate(GUI)},
            "LFO0": CURVE, "LFO1": "0,0.5,1,0.5,0.3,0.1,0.6,0.9", "LFO2": "", "name": name}


def seeds():
    rng = random.Random(7)
    # --- chunk codec
    write("zipchunk", "plain", '{"presets":[]}\0')
    write("zipchunk", "plain-no-zero", '{"a":1}')
    write("zipchunk", "plain-inner-zero", b'{"a":1}\0trailing')
    write("zipchunk", "compressed", zipchunk('{"presets":[],"v1.2":true}'))
    write("zipchunk", "compressed-truncated", zipchunk('{"presets":[],"v1.2":true}' * 20)[:-7])
    write("zipchunk", "marker-only", b"ZIP ")
    write("zipchunk", "short", b"ZI")
    write("zipchunk", "empty", b"")
    good = bytearray(zipchunk('{"x":' + "1" * 300 + "}"))
    good[12] ^= 0x10
    write("zipchunk", "compressed-bitflip", bytes(good))
    write("zipchunk", "compressed-trailing", zipchunk("{}") + b"garbage")

    # --- banks
    bank = {"presets": [program(rng, "%02d Preset" % i) for i in range(64)],
            "ab": [{"parameters": {k: 0.5 for k in PARAMS}} for _ in range(8)],
            "settings": {"editBoth": 0, "currentPreset": 3, "currentPage": 1}, "v1.2": True}
    write("bank", "full-compressed", b"ZIP " + zlib.compress(json.dumps(bank, indent=1).encode() + b"\0", 9))
    small = {"presets": [program(rng, "One", False), {"name": "-"}], "v1.2": True}
    write("bank", "small-plain", json.dumps(small) + "\0")
    write("bank", "legacy", json.dumps({"presets": [{"parameters": {"kStereoMode": 1.0, "kPitchShift": 0.25},
                                                     "name": "Old"}]}) + "\0")
    write("bank", "case-keys", '{"PRESETS":[{"Parameters":{"kpitchshift":0.1},"NAME":"Case"}],"AB":[{"parameters":'
          '{"kPitchShift":0.2,"kpitchshift":0.9}}],"V1.2":true}\0')
    write("bank", "wrong-kind-presets", '{"presets":{"a":1},"v1.2":true}\0')
    write("bank", "wrong-kind-value", '{"presets":[{"parameters":{"kPitchShift":"x"}}]}\0')
    write("bank", "huge-number", '{"presets":[{"parameters":{"kPitchShift":1e300}}]}\0')
    write("bank", "out-of-range", '{"presets":[{"parameters":{"kPitchShift":-5,"kWetDry":7}}]}\0')
    write("bank", "bad-curve", '{"presets":[{"LFO0":"0,0.5,nan,1,0,0,0,0","name":"x"}]}\0')
    write("bank", "long-name", '{"presets":[{"name":"' + "N" * 200 + '"}],"v1.2":true}\0')
    write("bank", "settings-wrong", '{"presets":[],"settings":{"currentPreset":"3"}}\0')
    write("bank", "too-many-presets", json.dumps({"presets": [{"name": str(i)} for i in range(70)]}) + "\0")
    write("bank", "not-json", "this is no document\0")
    write("bank", "array-root", "[1,2,3]\0")
    write("bank", "deep", "[" * 5000 + "]" * 5000 + "\0")
    # Small files that would cost far more than a bank: a valid bank with millions of zeros in an
    # unknown member (inflates past the text limit), one with too many values within it, and a
    # saved shape far beyond the range of int (read as a whole number on every block).
    write("bank", "tree-bomb", b"ZIP " + zlib.compress(b'{"presets":[{"x":[' + b"0," * (3 << 20) + b'0]}]}\0', 9))
    write("bank", "many-values", b"ZIP " + zlib.compress(b'{"presets":[{"x":[' + b"0," * 200000 + b'0]}]}\0', 9))
    write("bank", "huge-shape", '{"presets":[{"gui_parameters":{"kGUILFOShape1":3e38,"kGUISubdivideX":-3e38},'
          '"name":"Shape"}],"v1.2":true}\0')

    # --- presets
    write("preset", "full-plain", json.dumps(dict(program(rng, "My Preset"), settings={}, **{"v1.2": True})) + "\0")
    write("preset", "compressed", zipchunk(json.dumps(dict(program(rng, "Packed", False), settings={}))))
    write("preset", "legacy", '{"parameters":{"kStereoMode":1},"name":"Legacy"}\0')
    write("preset", "gui-wrong", '{"gui_parameters":{"kGUISavedParams":"a"}}\0')
    write("preset", "gui-values", '{"gui_parameters":{"kGUISavedParams":3,"kGUIControls":1e40}}\0')
    write("preset", "curves", '{"LFO0":"0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8","LFO1":"","LFO2":5}\0')
    write("preset", "name-kinds", '{"name":7}\0')
    write("preset", "globals", '{"parameters":{"kMIDIEnable":1,"kPresetSequence":0.5},"name":"G"}\0')
    write("preset", "empty-object", "{}\0")

    # --- curve texts
    write("curve", "default", CURVE)
    write("curve", "one-segment", "0,0.5,1,0.5,0.25,0,0.75,1")
    write("curve", "leftover-numbers", "0,0.5,1,0.5,0.25,0,0.75,1,0.3,0.2")
    write("curve", "many-segments", ",".join("%f" % rng.random() for _ in range(8 * 36)))
    write("curve", "spaces", " 0 , 0.5,\t1,0.5 ,0.25,0,0.75, 1 ")
    write("curve", "huge", "1e38,-1e38,3e38,0.5,0,0,1,1")
    write("curve", "exponents", "1e-3,5E-1,.5,5.,+0.5,-0,0x10,1")
    write("curve", "nan", "nan,0,1,0,0,0,0,0")
    write("curve", "empty", "")
    write("curve", "commas", ",,,,,,,")
    write("curve", "short", "0,0.5,1")

    # --- XML
    write("xml", "layout", '<?xml version="1.0"?>\n<vstgui-ui-description version="1">\n'
          '<bitmaps><bitmap name="knob" path="700.png"/></bitmaps>\n'
          '<template name="main" size=776,675 bitmap=background>\n'
          '  <view class=CViewContainer origin="10, 20" size="100,100" tag=kPitchShift>\n'
          '    <control class="CKnob" x=10 y=20 tag="kWetDry"/>\n  </view>\n'
          '  <!-- comment --><text><![CDATA[a < b & c]]></text>\n</template>\n</vstgui-ui-description>\n')
    write("xml", "entities", '<!DOCTYPE ui [\n<!ENTITY name "Quavorine">\n<!ENTITY % p "x">\n'
          '<!ATTLIST view id ID #IMPLIED kind CDATA "plain">\n]>\n'
          '<ui><view id="a" title="&name; &amp; &lt;&#65;&#x42;&gt;">&name;&quot;&apos;</view></ui>')
    write("xml", "utf16", "\ufeff<a b='c'>text</a>".encode("utf-16-le"))
    write("xml", "utf16be", "\ufeff<a b='c'>text</a>".encode("utf-16-be"))
    write("xml", "unclosed", "<a><b><c x=1>")
    write("xml", "mismatched", "<a></b>")
    write("xml", "pi-after", "<a/><?quavorine hello?>")
    write("xml", "nested-entities", '<!DOCTYPE a [<!ENTITY x "&y;&y;"><!ENTITY y "&z;&z;"><!ENTITY z "zz">]><a>&x;</a>')
    write("xml", "bad-references", "<a t='&#0;&#xFFFFFFFF;&unknown;&'>&#;&#x;</a>")
    write("xml", "empty", "")
    # The editor's layout with every stock kind at the edges of its numbers.
    write("xml", "layout-stock", "<ui>" + "".join(
        f"<{kind} x={x} y={y} width={w} height={h} tag=kPitchShift background=700 handle=700 "
        f"bgclicked=700 on=700 off=700 style=-1 heightofoneimage={h} subpixmaps={n} "
        f"maxpositions={n} minpos={x} maxpos={w} rangehandle={w} offsetx={x} offsety={y} "
        f"dleft={x} dright={w} dtop={y} dbottom={h} nbled={n} hide=2 txt=\"t\"/>"
        for kind in ["CGViewContainer", "COnOffButton", "CParamDisplay", "CTextLabel",
                     "CTextEdit", "COptionMenu", "CKnob", "CAnimKnob", "CAnimKnob2",
                     "CVerticalSwitch", "CVerticalSwitch2", "CHorizontalSwitch",
                     "CHorizontalSwitch2", "CRockerSwitch", "CRockerSwitch2", "CMovieBitmap",
                     "CMovieBitmap2", "CMovieButton", "CMovieButton2", "CAutoAnimation",
                     "CAutoAnimation2", "CSlider", "CSlider2", "CVerticalSlider",
                     "CHorizontalSlider", "CVerticalSlider2", "CHorizontalSlider2",
                     "CKickButton", "CKickButton2", "CSplashScreen", "CVuMeter"]
        for (x, y, w, h, n) in [(0, 0, 0, 0, 0), (-5, -7, -20, -30, -3),
                                (2147483647, 2147483647, 2147483647, 2147483647, 2147483647),
                                (-2147483648, 10, 5, 4, 1), (10, 10, 40, 40, 100000)])
        + "<CGViewContainer x=1 y=1 width=50 height=50><CKnob/><CTextLabel><CKnob/></CTextLabel>"
          "</CGViewContainer><Unknown><CKnob/></Unknown></ui>")
    write("xml", "attributes", "<a x= y =z = 'q' w=\"1\" w=2 />")

    # --- PNG
    def png(width, height, colour, depth, rows, extra=b"", interlace=0):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
        raw = b"".join(b"\0" + r for r in rows)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) + \
            chunk(b"IEND", b"")

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    write("png", "rgba", png(2, 2, 6, 8, [bytes([255, 0, 0, 128, 0, 255, 0, 255])] * 2))
    write("png", "rgb", png(3, 1, 2, 8, [bytes([1, 2, 3, 4, 5, 6, 7, 8, 9])]))
    write("png", "grey", png(4, 2, 0, 8, [bytes([0, 64, 128, 255])] * 2))
    write("png", "grey-alpha-16", png(1, 1, 4, 16, [bytes([1, 2, 3, 4])]))
    write("png", "palette-trns", png(2, 1, 3, 8, [bytes([0, 1])],
                                     chunk(b"PLTE", bytes([255, 0, 0, 0, 0, 255])) + chunk(b"tRNS", bytes([0]))))
    write("png", "grey-1bit", png(9, 1, 0, 1, [bytes([0b10101010, 0b10000000])]))
    write("png", "interlaced", png(3, 3, 2, 8, [bytes(9)] * 3, interlace=1))
    write("png", "truncated", png(2, 2, 6, 8, [bytes(8)] * 2)[:-20])
    write("png", "huge-size", png(100000, 100000, 0, 8, [b"\0"]))
    write("png", "signature-only", b"\x89PNG\r\n\x1a\n")

    # --- registry files
    write("registry", "values", json.dumps({"globals": json.dumps({"Hide Mouse": 1, "MouseWheel Sensitivity": 2}),
                                            "Path": "/tmp/quavorine"}))
    write("registry", "case-and-duplicates", '{"GLOBALS":"{\\"hide mouse\\":7}","globals":"x","Path":3,"":"d"}')
    write("registry", "globals-not-json", '{"globals":"not json","a":"b"}')
    write("registry", "globals-array", '{"globals":"[1,2]"}')
    write("registry", "globals-big-numbers", '{"globals":"{\\"Hide Mouse\\":1e300,\\"Sticky Hover\\":-1e300,'
          '\\"Pitch values in\\":\\"1\\"}"}')
    write("registry", "not-object", "[1,2,3]")
    write("registry", "empty", "")
    write("registry", "escapes", '{"Path":"a\\u0000b","a":"\\ud800"}')
    write("registry", "truncated", '{"globals":"{\\"Hide')

    # --- Standard MIDI Files
    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.append(0x80 | (n & 0x7F))
            n >>= 7
        return bytes(reversed(out))

    def smf(fmt, division, tracks):
        head = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
        return head + b"".join(b"MTrk" + struct.pack(">I", len(t)) + t for t in tracks)

    tempo = b"\0\xff\x51\x03\x07\xa1\x20"          # 120 bpm
    meter = b"\0\xff\x58\x04\x03\x02\x18\x08"      # 3/4
    end = b"\0\xff\x2f\x00"
    notes = vlq(0) + b"\x90\x3c\x64" + vlq(480) + b"\x80\x3c\x40" + vlq(0) + b"\xe0\x00\x40" + end
    running = vlq(0) + b"\x90\x3c\x64" + vlq(10) + b"\x3e\x64" + vlq(10) + b"\x3c\x00" + end
    write("midi", "format0", smf(0, 480, [tempo + meter + notes]))
    write("midi", "format1", smf(1, 96, [tempo + end, notes, running]))
    write("midi", "running-status", smf(0, 480, [running]))
    write("midi", "sysex-and-meta", smf(0, 480, [b"\0\xf0\x03\x7e\x7f\xf7" + b"\0\xf7\x01\x00" +
                                                 b"\0\xff\x01\x05hello" + b"\0\xff\x51\x03\x00\x00\x00" + notes]))
    write("midi", "tempo-changes", smf(1, 480, [tempo + vlq(960) + b"\xff\x51\x03\x0f\x42\x40" + end, notes]))
    write("midi", "smpte", smf(0, 0xE728, [notes]))
    write("midi", "format2", smf(2, 480, [notes]))
    write("midi", "division-zero", smf(0, 0, [notes]))
    write("midi", "truncated", smf(0, 480, [tempo + notes])[:-5])
    write("midi", "long-vlq", smf(0, 480, [b"\xff\xff\xff\xff\x7f\x90\x3c\x64" + end]))
    write("midi", "track-length-lie", b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" +
          struct.pack(">I", 0x7FFFFFFF) + notes)
    write("midi", "header-long", b"MThd" + struct.pack(">IHHH", 12, 1, 2, 480) + b"\0" * 6 +
          b"MTrk" + struct.pack(">I", len(notes)) + notes)
    write("midi", "unknown-chunk", smf(0, 480, [notes]) + b"XFIH" + struct.pack(">I", 3) + b"abc")
    write("midi", "data-without-status", smf(0, 480, [b"\0\x3c\x64" + end]))
    write("midi", "empty", b"")

    # --- audio files, written by libsndfile (the library the reader uses), and damaged copies
    for name, data in audio_seeds():
        write("audio", name, data)

    # --- parameter values: the first byte picks the parameter (low bits) and the form (top bit)
    for i, (pick, text) in enumerate([(1, "0.75"), (0x81, "2.5 kHz"), (0x85, "-12 dB"), (0x83, "250ms"),
                                      (0x82, "100 %"), (0x87, "Dual"), (0x80, "On"), (1, "kPitchShift=0.5"),
                                      (1, "kDelay=250ms"), (1, "=1"), (1, "kNoSuch=1"), (2, "1e999"),
                                      (3, "nan"), (4, "-0"), (5, " 0.5 "), (6, "0,5"), (7, "12 semitones"),
                                      (0x86, "1.5k"), (0x88, "inf dB"), (9, "")]):
        write("parameter", "%02d" % i, bytes([pick]) + text.encode())


def audio_seeds():
    import ctypes
    import math
    import tempfile
    lib = ctypes.CDLL("libsndfile.so.1")

    class Info(ctypes.Structure):
        _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                    ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]

    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    WAV, AIFF, FLAC = 0x010000, 0x020000, 0x170000
    PCM16, PCM24, FLOAT = 0x0002, 0x0003, 0x0006

    def encode(fmt, channels, frames, rate=8000):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "seed").encode()
            info = Info(0, rate, channels, fmt, 0, 0)
            f = lib.sf_open(path, 0x20, ctypes.byref(info))
            samples = (ctypes.c_float * (frames * channels))(
                *[0.5 * math.sin(0.05 * i * (1 + i % channels)) for i in range(frames * channels)])
            lib.sf_writef_float(f, samples, frames)
            lib.sf_close(f)
            return open(path, "rb").read()

    def flac_total(data, total, keep=None):
        # The stream information block's 36-bit total ends at byte 25.
        b = bytearray(data[:keep] if keep else data)
        if keep is not None and keep <= 42:
            b[4] |= 0x80
        b[21] = (b[21] & 0xF0) | ((total >> 32) & 0x0F)
        b[22:26] = (total & 0xFFFFFFFF).to_bytes(4, "big")
        return bytes(b)

    wav = encode(WAV | PCM16, 2, 200)
    flac = encode(FLAC | PCM16, 2, 300)
    yield "wav-pcm16-stereo", wav
    yield "wav-float-mono", encode(WAV | FLOAT, 1, 100)
    yield "aiff-pcm24-stereo", encode(AIFF | PCM24, 2, 100)
    yield "flac-pcm16-stereo", flac
    yield "flac-pcm24-mono", encode(FLAC | PCM24, 1, 150)
    yield "wav-three-channels", encode(WAV | PCM16, 3, 50)
    yield "flac-claims-2-28", flac_total(flac, 1 << 28, 42)
    yield "flac-no-total", flac_total(flac, 0)
    yield "flac-claims-more", flac_total(flac, 5000)
    yield "flac-truncated", flac[:len(flac) // 2]
    yield "wav-truncated", wav[:len(wav) - 101]
    yield "wav-data-size-lie", wav[:40] + struct.pack("<I", 0x7FFFFFF0) + wav[44:]
    yield "wav-no-channels", wav[:22] + struct.pack("<H", 0) + wav[24:]
    yield "empty", b""


if __name__ == "__main__":
    seeds()
