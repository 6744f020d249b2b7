#pragma once
// Turns a sound file into samples at the opened mixer's format.
//
// SDL_mixer decodes a file holding the audio device's lock the whole time,
// so its decodes take turns with each other and with the mixing thread. Ogg
// Vorbis, nearly every sound we ship, is decoded here instead, with the same
// library and the same conversion SDL_mixer uses, so the samples are byte for
// byte what Mix_LoadWAV gives and several files may decode at once. Anything
// else (MP3, WAV, a Vorbis file with loop tags or chained streams) goes
// through SDL_mixer, one decode at a time.
#include <string>

struct Mix_Chunk;

namespace engine {

// The samples of `file` at the mixer's format, freed with free_sound_chunk.
// Null, with `error` saying why, when it cannot be decoded. The mixer must be
// open (Mix_OpenAudioDevice); safe to call from several threads at once.
Mix_Chunk* decode_sound_chunk(const std::string& file, std::string& error);

// Frees a chunk decode_sound_chunk made (SDL_mixer's own as well).
void free_sound_chunk(Mix_Chunk* chunk);

// True when `file` will likely be decoded outside SDL_mixer (judged by its
// name, without reading it), so it need not wait behind SDL_mixer's decodes.
bool decodes_side_by_side(const std::string& file);

}  // namespace engine
