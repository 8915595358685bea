/*
 * Plays short sound clips through one waveOut device that a dedicated thread owns, so a request
 * costs its caller only a few atomic operations and sometimes an event signal. The thread copies
 * the clips into memory, opens the device in their format, then sleeps on an event until a sound,
 * a device check or a stop is signalled. The clips, format and device handle belong to that thread
 * alone; other threads reach it through the slot, the interlocked flags and the event.
 */
#include "key_sound_win.h"

#include "hook_timing_win.h"
#include "wave_clip.h"

namespace keyboard_tester {

KeySoundPlayer::KeySoundPlayer(HINSTANCE instance) : instance_(instance) {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake_ != nullptr) thread_ = CreateThread(nullptr, 0, &KeySoundPlayer::SoundThread, this, 0, nullptr);
}

KeySoundPlayer::~KeySoundPlayer() {
    if (thread_ != nullptr) {
        // The flag is set before the event, so the thread finds it when this signal wakes it.
        InterlockedExchange(&stop_, 1);
        SetEvent(wake_);
        // The thread waits only for the event or for a waveOut call.
        WaitForSingleObject(thread_, 2000);
        CloseHandle(thread_);
    }
    if (wake_ != nullptr) CloseHandle(wake_);
}

void KeySoundPlayer::Play(int soundId) {
    SoundTimer timer;
    // Comparing and exchanging 0 with 0 is an atomic read. A sound asked for before the device is
    // open is dropped, not kept for later.
    if (InterlockedCompareExchange(&deviceOpen_, 0, 0) == 0) return;
    if (slot_.Put(soundId, HookEntryTicks())) SetEvent(wake_);
}

void KeySoundPlayer::CheckDevice() {
    if (thread_ == nullptr || InterlockedCompareExchange(&deviceOpen_, 0, 0) != 0) return;
    InterlockedExchange(&checkDevice_, 1);
    SetEvent(wake_);
}

DWORD WINAPI KeySoundPlayer::SoundThread(LPVOID param) {
    auto* self = static_cast<KeySoundPlayer*>(param);
    self->ReadClips();
    // Needs the format and samples that ReadClips gathers, so it comes second.
    self->OpenDevice();
    RunKeySoundLoop(
        self->slot_,
        [self] {
            if (WaitForSingleObject(self->wake_, INFINITE) != WAIT_OBJECT_0) return false;
            if (InterlockedCompareExchange(&self->stop_, 0, 0) != 0) return false;
            // The exchange takes the request and clears it in one step. The device is tested again
            // because it may have opened after the request was made.
            if (InterlockedExchange(&self->checkDevice_, 0) != 0 && self->device_ == nullptr) self->OpenDevice();
            return true;
        },
        [self](int soundId, int64_t askedAt) { self->Start(soundId, askedAt); });
    self->CloseDevice();
    return 0;
}

void KeySoundPlayer::ReadClips() {
    for (int k = 0; k < keymap::kSoundCount; ++k) {
        const HRSRC found = FindResourceW(instance_, MAKEINTRESOURCEW(keymap::kFirstSoundId + k), L"WAVE");
        const HGLOBAL loaded = found != nullptr ? LoadResource(instance_, found) : nullptr;
        const void* image = loaded != nullptr ? LockResource(loaded) : nullptr;
        WaveClip clip;
        if (image == nullptr ||
            !ParseWaveClip(static_cast<const uint8_t*>(image), SizeofResource(instance_, found), clip))
            continue;
        const WaveFormat& f = clip.format;
        if (!haveFormat_) {
            // The first clip that parses sets the format for all.
            format_ = {f.formatTag, f.channels, f.samplesPerSec, f.avgBytesPerSec, f.blockAlign, f.bitsPerSample, 0};
            haveFormat_ = true;
        }
        // The device is opened in one format; a clip in another stays silent.
        if (f.formatTag != format_.wFormatTag || f.channels != format_.nChannels ||
            f.samplesPerSec != format_.nSamplesPerSec || f.bitsPerSample != format_.wBitsPerSample)
            continue;
        const char* samples = reinterpret_cast<const char*>(clip.samples);
        clips_[k].samples.assign(samples, samples + clip.sampleBytes);
    }
}

void KeySoundPlayer::OpenDevice() {
    if (!haveFormat_ || waveOutGetNumDevs() == 0) return;
    if (waveOutOpen(&device_, WAVE_MAPPER, &format_, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        device_ = nullptr;
        return;
    }
    for (Clip& clip : clips_) {
        if (clip.samples.empty()) continue;
        clip.header = WAVEHDR{};
        clip.header.lpData = clip.samples.data();
        clip.header.dwBufferLength = static_cast<DWORD>(clip.samples.size());
        // A header that fails to prepare lacks WHDR_PREPARED, so Start skips that clip while the
        // others still play.
        if (waveOutPrepareHeader(device_, &clip.header, sizeof clip.header) != MMSYSERR_NOERROR)
            clip.header.dwFlags = 0;
    }
    // Set last, so that no sound is accepted before the headers are ready.
    InterlockedExchange(&deviceOpen_, 1);
}

void KeySoundPlayer::CloseDevice() {
    if (device_ == nullptr) return;
    InterlockedExchange(&deviceOpen_, 0);
    // Queued buffers must come back first: waveOut refuses to unprepare a header still in its
    // queue.
    waveOutReset(device_);
    for (Clip& clip : clips_) {
        if (clip.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &clip.header, sizeof clip.header);
    }
    waveOutClose(device_);
    device_ = nullptr;
}

void KeySoundPlayer::Start(int soundId, int64_t askedAt) {
    // Resource ids run consecutively from kFirstSoundId, so kFirstSoundId + 2 gives k = 2 and
    // plays clips_[2].
    const int k = soundId - keymap::kFirstSoundId;
    if (device_ == nullptr || k < 0 || k >= keymap::kSoundCount) return;
    Clip& clip = clips_[k];
    if (!(clip.header.dwFlags & WHDR_PREPARED)) return;
    // The latest key's sound replaces the one playing: every buffer queued
    // is returned, then the new one starts.
    waveOutReset(device_);
    if (waveOutWrite(device_, &clip.header, sizeof clip.header) == MMSYSERR_NOERROR && askedAt != 0)
        RecordTiming(TimedStep::SoundLatency, NowTicks() - askedAt);
}

}  // namespace keyboard_tester
