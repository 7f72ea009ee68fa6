#!/usr/bin/python3
"""Build every picture of the game, the font and the credits into img/,
the desktop icons into packaging/icons/ (committed) and a contact sheet
into build/art/.

Run from anywhere: /usr/bin/python3 tools/art/generate.py [--root DIR]
"""

import argparse
import os
import shutil
import sys
import time

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import contact  # noqa: E402
import credits  # noqa: E402
import geodata  # noqa: E402
import icons  # noqa: E402
import labels as label_placer  # noqa: E402
import mapart  # noqa: E402
import mapgeom  # noqa: E402
import measure  # noqa: E402
from canvas import FONT  # noqa: E402
from catalogue import CODES, WINDOW  # noqa: E402
from end_banners import lose_overlay, win_overlay  # noqa: E402
from info_bar import info_bar  # noqa: E402
from loading_card import loading_card  # noqa: E402
from scroll import scroll  # noqa: E402
from start_picture import start_picture  # noqa: E402
from top_bar import top_bar  # noqa: E402
from warp import Warp  # noqa: E402

JPEG_QUALITY = 92


def save_png(img, path):
    img.save(path, optimize=True)


def save_palette_png(arr, path):
    """An RGBA picture as an 8-bit palette PNG with a tRNS chunk where one
    holds it: a quarter of the bytes, and the game keeps the indices where a
    state picture is transparent. Pixels the game shows alike (the same
    colour times alpha, whatever a fully transparent pixel's colour) share an
    entry; anything else is kept exactly. Checked by reading the file back: a
    picture that would not survive it stops the build."""
    flat = arr.reshape(-1, 4)
    shown = mapart.premultiplied(flat)
    keys, first, index = np.unique(shown, axis=0, return_index=True, return_inverse=True)
    colours = flat[first]
    colours[colours[:, 3] == 0] = 0
    if len(colours) > mapart.PALETTE or len(colours) <= 16:
        # More than a palette holds (mapart.fit_palette keeps the state pictures within
        # one), or so few that Pillow would write fewer bits an index: RGBA, exactly.
        save_png(Image.fromarray(arr, "RGBA"), path)
        return
    # The see-through entries first, so that tRNS lists only those.
    order = np.argsort(colours[:, 3] == 255, kind="stable")
    colours = colours[order]
    rank = np.empty_like(order)
    rank[order] = np.arange(len(order))
    im = Image.fromarray(rank[index.ravel()].astype(np.uint8).reshape(arr.shape[:2]), "P")
    im.putpalette(colours[:, :3].astype(np.uint8).tobytes())
    see_through = int(np.count_nonzero(colours[:, 3] < 255))
    im.save(path, optimize=True, transparency=colours[:see_through, 3].astype(np.uint8).tobytes())
    with Image.open(path) as back:
        read = mapart.premultiplied(np.asarray(back.convert("RGBA")))
        if back.mode != "P" or not np.array_equal(read, mapart.premultiplied(arr)):
            raise SystemExit(f"{path}: the palette file does not give the picture back")


def save_jpg(img, path):
    img.convert("RGB").save(path, quality=JPEG_QUALITY, subsampling=0,
                            optimize=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.normpath(
        os.path.join(HERE, "..", "..")))
    ap.add_argument("--warp", default=os.path.join(HERE, "warp.json"))
    args = ap.parse_args()
    t0 = time.time()
    img_dir = os.path.join(args.root, "img")
    art_dir = os.path.join(args.root, "build", "art")
    for d in (img_dir, os.path.join(img_dir, "estados"),
              os.path.join(img_dir, "estadosRed"), art_dir):
        os.makedirs(d, exist_ok=True)

    warp = Warp.load(args.warp)
    states = geodata.projected_states()
    state_polys = mapgeom.warped_states(warp, states)
    neighbours = mapgeom.warped_neighbours(warp)
    colours = mapart.state_colours(states)

    labels = mapart.hires_labels(state_polys)
    # The names on the missed pictures keep clear of the panels that the
    # lose screen draws over the map.
    lose = lose_overlay()
    panel = info_bar(Image.new("RGB", (WINDOW, WINDOW)))
    blocked = np.zeros((WINDOW, WINDOW), bool)
    for im in (lose, panel):
        a = np.asarray(im)[..., 3] > 0
        blocked[:a.shape[0], :a.shape[1]] |= a
    names = label_placer.place(labels, blocked)
    pics = {"estados": {}, "estadosRed": {}}
    for code, (found, missed) in mapart.state_pictures(
            state_polys, labels, names).items():
        for folder, arr in (("estados", found), ("estadosRed", missed)):
            im = Image.fromarray(arr, "RGBA")
            save_palette_png(arr, os.path.join(img_dir, folder, code + ".png"))
            pics[folder][code] = im

    mapa = mapart.to_image(mapart.draw_map(labels, neighbours, colours))
    save_jpg(mapa, os.path.join(img_dir, "mapaBrasil.jpg"))
    # The panel is laid over the map as the game decodes it.
    mapa = Image.open(os.path.join(img_dir, "mapaBrasil.jpg"))
    singles = [
        ("carregando", "carregando.png", loading_card()),
        ("telaInicial", "telaInicial.jpg",
         start_picture(state_polys, colours)),
        ("barraTopo", "barraTopo.png", top_bar()),
        ("pergaminho", "pergaminhoEstados.jpg", scroll()),
        ("barraInfo", "barraInfo.png", info_bar(mapa)),
        ("telaWin", "telaWin.png", win_overlay()),
        ("telaLose", "telaLose.png", lose),
    ]
    for key, name, im in singles:
        path = os.path.join(img_dir, name)
        (save_jpg if name.endswith(".jpg") else save_png)(im, path)
        # What the game shows is the decoded file: use it for the sheet.
        pics[key] = Image.open(path).convert("RGBA")
    pics["mapa"] = Image.open(os.path.join(img_dir, "mapaBrasil.jpg"))

    shutil.copyfile(FONT, os.path.join(img_dir, "SHOWG.ttf"))
    credits.write(img_dir)

    # The icons are committed (packaging/icons/): the build and the install
    # take them from there.
    icons.write(icons.outline(state_polys),
                os.path.join(args.root, "packaging", "icons"), save_png)

    save_png(contact.sheet(pics), os.path.join(art_dir, "contact-sheet.png"))

    # Agreement as the game will see it: from the written pictures.
    masks = {}
    for code in CODES:
        a = np.asarray(pics["estados"][code])[..., 3] >= 128
        masks[code] = a
    total, rows = measure.agreement(masks)
    with open(os.path.join(art_dir, "agreement.txt"), "w") as f:
        f.write(measure.table(total, rows) + "\n")
    worst = min(r["agree"] for r in rows)
    deep = sum(r["deep_ok"] for r in rows)
    print("pictures written to %s in %.1f s: right %.3f (lowest state "
          "%.3f), wrong %.3f, deepest points %d/26" % (
              img_dir, time.time() - t0, total["agree"], worst,
              total["wrong"], deep))
    return 0


if __name__ == "__main__":
    sys.exit(main())
