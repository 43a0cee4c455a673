"""Particle effects in the Particle Designer plist key set (gravity emitters), each with
a small texture next to it (named by "textureFileName", never embedded).

    particles.py OUT_DIR      writes OUT_DIR/effects/*.plist and their textures
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

import effects_art as fx  # noqa: E402
from draw import (c01, surface, linear, radial, poly_path, star_points, circle, rounded_rect, soft_dot,
                  paint, blur)  # noqa: E402

ADDITIVE = (770, 1)
NORMAL = (770, 771)


def texture_shard(size=32):
    s, cr = surface(size, size)
    poly_path(cr, [(size * 0.5, 2), (size - 4, size * 0.45), (size * 0.55, size - 2), (4, size * 0.55)])
    cr.set_source(linear(0, 0, size, size, [(0, (255, 255, 255), 1), (1, (190, 225, 255), 0.9)]))
    cr.fill_preserve()
    cr.set_line_width(1.2)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.stroke()
    return s


def texture_brick(size=32):
    s, cr = surface(size, size)
    rounded_rect(cr, 3, 8, size - 6, size - 16, 3)
    cr.set_source(linear(0, 8, 0, size - 8, [(0, (255, 255, 255), 1), (1, (190, 190, 190), 1)]))
    cr.fill()
    return s


def texture_dust(size=48):
    return soft_dot(size, (255, 255, 255), 0.0, 0.9)


def texture_spark(size=32):
    s, cr = surface(size, size)
    paint(cr, soft_dot(size, (255, 255, 255), 0.15, 1.0))
    poly_path(cr, star_points(size / 2, size / 2, size / 2, size * 0.08, 4))
    cr.set_source_rgba(1, 1, 1, 1)
    cr.fill()
    return s


TEXTURES = {
    "particle_shard.png": texture_shard,
    "particle_brick.png": texture_brick,
    "particle_dust.png": texture_dust,
    "particle_spark.png": texture_spark,
}


def emitter(**kw):
    """A gravity emitter with sensible defaults; keyword names are Particle Designer keys."""
    p = {
        "configName": "", "emitterType": 0, "maxParticles": 30, "duration": 0.1,
        "particleLifespan": 0.6, "particleLifespanVariance": 0.2,
        "angle": 90.0, "angleVariance": 180.0, "speed": 200.0, "speedVariance": 60.0,
        "gravityx": 0.0, "gravityy": -400.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 8.0, "sourcePositionVariancey": 8.0,
        "startParticleSize": 20.0, "startParticleSizeVariance": 6.0,
        "finishParticleSize": 8.0, "finishParticleSizeVariance": 4.0,
        "rotationStart": 0.0, "rotationStartVariance": 180.0,
        "rotationEnd": 360.0, "rotationEndVariance": 180.0,
        "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
        "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
        "blendFuncSource": 770, "blendFuncDestination": 771,
        "textureFileName": "",
    }
    for k, v in kw.items():
        if k == "blend":
            p["blendFuncSource"], p["blendFuncDestination"] = v
        elif k in ("start", "finish"):
            pre = "startColor" if k == "start" else "finishColor"
            for name, val in zip(("Red", "Green", "Blue", "Alpha"), v):
                p[pre + name] = float(val)
        elif k in ("startVar", "finishVar"):
            pre = "startColorVariance" if k == "startVar" else "finishColorVariance"
            for name, val in zip(("Red", "Green", "Blue", "Alpha"), v):
                p[pre + name] = float(val)
        else:
            if k not in p:
                raise KeyError(k)
            p[k] = v
    return p


EFFECTS = {
    # icy shards flying out of a crystal that is hit
    "crystal_explode": emitter(configName="crystal_explode", maxParticles=26, duration=0.08,
                               particleLifespan=0.55, particleLifespanVariance=0.2, speed=240.0, speedVariance=90.0,
                               gravityy=-520.0, startParticleSize=22.0, startParticleSizeVariance=8.0,
                               finishParticleSize=10.0, start=(0.75, 0.92, 1.0, 1.0), finish=(0.55, 0.8, 1.0, 0.0),
                               startVar=(0.1, 0.05, 0.0, 0.0), textureFileName="particle_shard.png", blend=NORMAL),
    # brick chips of the last strength of a wall
    "wall_explode1": emitter(configName="wall_explode1", maxParticles=22, duration=0.08,
                             particleLifespan=0.7, particleLifespanVariance=0.2, speed=230.0, speedVariance=80.0,
                             gravityy=-700.0, startParticleSize=18.0, startParticleSizeVariance=6.0,
                             finishParticleSize=12.0, start=(0.85, 0.52, 0.36, 1.0), finish=(0.6, 0.35, 0.25, 0.0),
                             startVar=(0.1, 0.08, 0.06, 0.0), textureFileName="particle_brick.png", blend=NORMAL),
    # dust and a few chips when a stronger wall loses a strength
    "wall_explode2": emitter(configName="wall_explode2", maxParticles=16, duration=0.08,
                             particleLifespan=0.5, particleLifespanVariance=0.15, speed=130.0, speedVariance=50.0,
                             gravityy=-150.0, startParticleSize=26.0, startParticleSizeVariance=8.0,
                             finishParticleSize=48.0, finishParticleSizeVariance=10.0,
                             start=(0.85, 0.82, 0.8, 0.85), finish=(0.7, 0.68, 0.66, 0.0),
                             textureFileName="particle_dust.png", blend=NORMAL),
    # the glowing trail of a rising firework (runs until it is removed)
    "fireworks_flying": emitter(configName="fireworks_flying", maxParticles=70, duration=-1.0,
                                particleLifespan=0.45, particleLifespanVariance=0.15, angle=270.0, angleVariance=14.0,
                                speed=70.0, speedVariance=30.0, gravityy=-60.0,
                                sourcePositionVariancex=3.0, sourcePositionVariancey=3.0,
                                startParticleSize=20.0, startParticleSizeVariance=6.0, finishParticleSize=4.0,
                                start=(1.0, 0.92, 0.6, 1.0), finish=(1.0, 0.45, 0.15, 0.0),
                                textureFileName="particle_spark.png", blend=ADDITIVE),
    # the burst: many colourful sparks falling slowly
    "fireworks_explode": emitter(configName="fireworks_explode", maxParticles=140, duration=0.12,
                                 particleLifespan=1.0, particleLifespanVariance=0.3, speed=270.0, speedVariance=70.0,
                                 gravityy=-140.0, sourcePositionVariancex=4.0, sourcePositionVariancey=4.0,
                                 startParticleSize=22.0, startParticleSizeVariance=8.0, finishParticleSize=6.0,
                                 start=(0.95, 0.6, 0.6, 1.0), startVar=(0.05, 0.4, 0.4, 0.0),
                                 finish=(1.0, 0.8, 0.4, 0.0), textureFileName="particle_spark.png", blend=ADDITIVE),
}


def plist_text(p):
    rows = []
    for k in sorted(p):
        v = p[k]
        if isinstance(v, str):
            rows.append("\t<key>%s</key>\n\t<string>%s</string>\n" % (k, v))
        elif isinstance(v, int):
            rows.append("\t<key>%s</key>\n\t<integer>%d</integer>\n" % (k, v))
        else:
            rows.append("\t<key>%s</key>\n\t<real>%s</real>\n" % (k, repr(float(v))))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict>\n' + "".join(rows) + "</dict>\n</plist>\n")


def main(out):
    d = os.path.join(out, "effects")
    os.makedirs(d, exist_ok=True)
    for name, fn in TEXTURES.items():
        fn().write_to_png(os.path.join(d, name))
    for name, p in EFFECTS.items():
        with open(os.path.join(d, name + ".plist"), "w", encoding="utf-8") as f:
            f.write(plist_text(p))


if __name__ == "__main__":
    main(sys.argv[1])
