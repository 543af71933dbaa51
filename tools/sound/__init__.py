"""Synthesis helpers for tools/make_sounds.py."""
