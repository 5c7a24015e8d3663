// Web Audio for the engine's audio back end: one music track and any number of effects, decoded
// by the browser from the assets' bytes. Browsers let sound start only from a reader's gesture,
// so the context is made at the first tap or key; music asked for before it starts then.

export class StoryAudio {
  constructor() {
    this.context = null;
    this.bytes = new Map();    // name -> encoded bytes
    this.decoded = new Map();  // name -> Promise<AudioBuffer>
    this.music_ = { name: "", loop: false, state: "stopped", volume: 1, source: null, gain: null,
                    startedAt: 0, offset: 0, generation: 0 };
    this.effects = new Map();  // id -> { source, name }
    this.effectsVolume_ = 1;
    const unlock = () => this.unlock();
    for (const type of ["pointerdown", "touchend", "keydown"])
      window.addEventListener(type, unlock, { capture: true, passive: true });
  }

  unlock() {
    if (this.context) {
      if (this.context.state === "suspended" && !document.hidden) this.context.resume();
      return;
    }
    this.context = new AudioContext();
    if (this.music_.state === "playing") this.startMusic();
  }

  load(name, bytes) {
    this.bytes.set(name, bytes);
    this.decoded.delete(name);
  }

  unload(name) {
    for (const [id, effect] of this.effects) if (effect.name === name) this.stopEffect(id);
    this.bytes.delete(name);
    this.decoded.delete(name);
  }

  decode(name) {
    if (!this.decoded.has(name)) {
      const bytes = this.bytes.get(name);
      if (!bytes) return Promise.resolve(null);
      // decodeAudioData takes the buffer over, so it gets a copy.
      const promise = this.context.decodeAudioData(bytes.slice().buffer).catch((error) => {
        console.warn("audio: cannot decode " + name + " (" + error + "); it plays nothing");
        return null;
      });
      this.decoded.set(name, promise);
    }
    return this.decoded.get(name);
  }

  music(action, name, loop, volume) {
    const music = this.music_;
    if (action === "play") {
      this.stopMusicSource();
      Object.assign(music, { name, loop, state: "playing", offset: 0 });
      this.startMusic();
    } else if (action === "pause" && music.state === "playing") {
      if (music.source && this.context) music.offset += this.context.currentTime - music.startedAt;
      this.stopMusicSource();
      music.state = "paused";
    } else if (action === "resume" && music.state === "paused") {
      music.state = "playing";
      this.startMusic();
    } else if (action === "stop" || action === "release") {
      this.stopMusicSource();
      music.state = "stopped";
      if (action === "release" && music.name) this.decoded.delete(music.name);
    } else if (action === "volume") {
      music.volume = volume;
      if (music.gain) music.gain.gain.value = volume;
    }
  }

  stopMusicSource() {
    const music = this.music_;
    music.generation += 1;
    if (music.source) {
      music.source.onended = null;
      music.source.stop();
      music.source.disconnect();
    }
    music.source = null;
  }

  async startMusic() {
    const music = this.music_;
    if (!this.context || music.state !== "playing") return;
    const generation = ++music.generation;
    const buffer = await this.decode(music.name);
    if (!buffer || generation !== music.generation || music.state !== "playing") return;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.loop = music.loop;
    music.gain = this.context.createGain();
    music.gain.gain.value = music.volume;
    source.connect(music.gain).connect(this.context.destination);
    const offset = buffer.duration > 0 ? music.offset % buffer.duration : 0;
    source.start(0, offset);
    music.startedAt = this.context.currentTime - offset;
    music.offset = 0;
    music.source = source;
  }

  // Effects asked for before the first gesture are moments that have passed: they are dropped.
  async effect(id, name, loop, pitch, pan, gain) {
    if (!this.context) return;
    const buffer = await this.decode(name);
    if (!buffer) return;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.playbackRate.value = pitch > 0 ? pitch : 1;
    const volume = this.context.createGain();
    volume.gain.value = gain * this.effectsVolume_;
    const panner = this.context.createStereoPanner();
    panner.pan.value = pan;
    source.connect(volume).connect(panner).connect(this.context.destination);
    source.onended = () => this.effects.delete(id);
    this.effects.set(id, { source, name });
    source.start();
  }

  stopEffect(id) {
    const effect = this.effects.get(id);
    if (!effect) return;
    this.effects.delete(id);
    effect.source.onended = null;
    effect.source.stop();
  }

  effectsVolume(volume) {
    this.effectsVolume_ = volume;
  }

  // A hidden page makes no sound: the context stops, and starts again when the page shows.
  setHidden(hidden) {
    if (!this.context) return;
    if (hidden) this.context.suspend();
    else this.context.resume();
  }
}
