#!/usr/bin/env python3
"""Builds the demo: a small catalogue of stations with generated music and
changing titles, served by tools/icyserver on loopback, and the wavelux.ini
that points the player at it.

    make_demo.py OUTDIR PORT

Writes OUTDIR/icyserver.json and OUTDIR/wavelux.ini."""

import json
import os
import subprocess
import sys
import tempfile

PASSWORD = "1234567"

# name, genre id, country id, type, featured, expression, titles
STATIONS = [
    ("Ёлочка FM", 1, 1, "FM", True,
     "0.18*sin(2*PI*(261.6+0*t)*t)+0.18*sin(2*PI*329.6*t)+0.18*sin(2*PI*392*t)*(0.6+0.4*sin(2*PI*0.5*t))",
     ["Зимняя сказка - Снежинки", "Хоровод - Ёлочка"]),
    ("Jazz Lounge", 2, 2, "Internet ", True,
     "0.3*sin(2*PI*220*t)*exp(-3*mod(t,0.5))+0.2*sin(2*PI*330*t)*exp(-2*mod(t+0.25,0.5))",
     ["Blue Quartet - Late Night", "Smooth Trio - Rainy Street"]),
    ("Радио Рассвет", 1, 1, "Wavelux", False,
     "0.25*sin(2*PI*(440+110*floor(mod(t*2,4)))*t)*exp(-4*mod(t,0.5))",
     ["Утро - Первые лучи", "Рассвет - Над рекой"]),
    ("Deep Bass", 3, 2, "Internet ", False,
     "0.4*sin(2*PI*55*t)*(0.5+0.5*sin(2*PI*2*t))+0.1*sin(2*PI*880*t)*exp(-8*mod(t,0.25))",
     ["Subsonic - Pulse", "Lowend - Drift"]),
    ("Classic Strings", 2, 3, "FM", False,
     "0.2*sin(2*PI*293.7*t)+0.15*sin(2*PI*370*t)+0.12*sin(2*PI*440*t)+0.05*sin(2*PI*587.3*t)",
     ["Quartet in D - Allegro", "Quartet in D - Adagio"]),
    ("Океан волн", 3, 1, "FM", False,
     "0.3*sin(2*PI*180*t+3*sin(2*PI*0.2*t))*(0.6+0.4*sin(2*PI*0.1*t))",
     ["Прибой - Тишина", "Шторм - Волны"]),
]
GENRES = [(1, "Поп"), (2, "Джаз и классика"), (3, "Электроника")]
COUNTRIES = [(1, "Россия"), (2, "США"), (3, "Австрия")]
COLOURS = ["#d9453b", "#3b7dd9", "#e0a326", "#5c3bd9", "#3ba66b", "#2a9fb5"]


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def latin1(data):
    return data.decode("latin-1")


def logo(work, index, name):
    path = os.path.join(work, "logo%d.png" % index)
    run("convert", "-size", "64x64", "xc:" + COLOURS[index % len(COLOURS)], "-fill", "white",
        "-gravity", "center", "-pointsize", "30", "-annotate", "0", name[0], path)
    with open(path, "rb") as f:
        return f.read()


def stream_path(index):
    # The player knows a favourite by its address without the last character,
    # so the stations' addresses differ before it.
    return "/station%d/live" % index


def catalogue(base, english):
    def el(tag, text):
        text = str(text).replace("&", "&amp;").replace("<", "&lt;")
        return "<%s>%s</%s>" % (tag, text, tag)
    rows = []
    for i, (name, genre, country, tip, featured, _, _) in enumerate(STATIONS):
        stream = base + stream_path(i)
        rows.append("<channel>" + "".join([
            el("title", name), el("country", country), el("genre_id", genre),
            el("desc", ("A demo station with generated sound." if english
                        else "Демонстрационная станция со сгенерированным звуком.")),
            el("img", "%s/logos/station%d.png" % (base, i)), el("genre_sait", GENRES[genre - 1][1]),
            el("tip", tip), el("featured", "true" if featured else "false"),
            el("url_hi", stream + "?q=hi"), el("url_low", stream + "?q=low"), el("url_med", stream)]) +
            "</channel>")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<catalogue>\n<channels>\n' + "\n".join(rows) +
            "\n</channels>\n<countries>\n" +
            "\n".join("<country>%s%s</country>" % (el("id", i), el("name", n)) for i, n in COUNTRIES) +
            "\n</countries>\n<genres>\n" +
            "\n".join("<genre>%s%s</genre>" % (el("id", i), el("name", n)) for i, n in GENRES) +
            "\n</genres>\n</catalogue>\n").encode("utf-8")


def archive(work, name, xml):
    source = os.path.join(work, "list.xml")
    with open(source, "wb") as f:
        f.write(xml)
    target = os.path.join(work, name)
    if os.path.exists(target):
        os.remove(target)
    run("zip", "-j", "-q", "-P", PASSWORD, target, source)
    with open(target, "rb") as f:
        return f.read()


def main():
    out, port = sys.argv[1], int(sys.argv[2])
    base = "http://127.0.0.1:%d" % port
    sounds, routes = {}, {}
    with tempfile.TemporaryDirectory() as work:
        for i, (name, _, _, _, _, expr, titles) in enumerate(STATIONS):
            # A light rhythm of bright partials on top, so the spectrum moves.
            rhythm = ("+0.06*sin(2*PI*%d*t)*exp(-12*mod(t,0.25))+0.04*sin(2*PI*%d*t)*exp(-6*mod(t+0.125,0.5))"
                      % (1200 + 350 * i, 2600 + 500 * i))
            sounds["s%d" % i] = {"codec": "mp3", "seconds": 20, "expr": expr + rhythm, "bitrate": "128k"}
            metadata = [{"at_seconds": 40 * k, "text": latin1(("StreamTitle='%s';" % t).encode("utf-8"))}
                        for k, t in enumerate(titles * 15)]
            routes[stream_path(i)] = {"type": "stream", "sound": "s%d" % i, "content_type": "audio/mpeg",
                                      "metaint": 16000, "icy_br": 128, "rate": 16000, "burst": 160000,
                                      "metadata": metadata, "headers": {"icy-name": name}}
            routes["/logos/station%d.png" % i] = {"type": "body", "content_type": "image/png",
                                                  "body": latin1(logo(work, i, name))}
        routes["/player/listradio_zip/list_russian/list_ru.zip"] = {
            "type": "body", "content_type": "application/zip",
            "body": latin1(archive(work, "ru.zip", catalogue(base, False)))}
        routes["/player/listradio_zip/list_english/list_eng.zip"] = {
            "type": "body", "content_type": "application/zip",
            "body": latin1(archive(work, "en.zip", catalogue(base, True)))}
    with open(os.path.join(out, "icyserver.json"), "w") as f:
        json.dump({"sounds": sounds, "routes": routes}, f)
    with open(os.path.join(out, "wavelux.ini"), "w") as f:
        f.write("[catalogue]\nprimary_host=%s\nfallback_host=\npassword=%s\n" % (base, PASSWORD))


if __name__ == "__main__":
    main()
