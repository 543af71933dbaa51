"""Animation packages: deflated zip archives of top-level entries with fixed time stamps, so that the
same entries give the same bytes on every run."""

import io
import zipfile

FIXED_TIME = (2024, 1, 1, 0, 0, 0)


def zip_bytes(entries):
    """entries: (name, bytes) pairs, written in the order given."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=1)
    return out.getvalue()


def png_bytes(picture):
    out = io.BytesIO()
    picture.save(out, "PNG", optimize=False, compress_level=9)
    return out.getvalue()


def gif_bytes(frames, delay_ms):
    out = io.BytesIO()
    frames[0].save(out, "GIF", save_all=True, append_images=frames[1:], duration=delay_ms, loop=0,
                   transparency=0, disposal=2, optimize=False)
    return out.getvalue()
