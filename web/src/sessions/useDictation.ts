// Voice dictation into the notes or the next-focus field. Uses the platform's speech
// recogniser where one exists; the desktop window (WebKitGTK) has none, so there the
// buttons only explain that.
import { useCallback, useEffect, useRef, useState } from 'react';
import { fixedText } from '../shared/fixedTexts';

export type DictationField = 'notes' | 'focus';

// Recognition language per UI language.
const SPEECH_LANGUAGES: Record<string, string> = {
  en: 'en-US',
  tr: 'tr-TR',
  de: 'de-DE',
  es: 'es-ES',
  fr: 'fr-FR',
  pt: 'pt-BR',
  ru: 'ru-RU',
  th: 'th-TH',
  zh: 'zh-CN',
  hi: 'hi-IN',
  ja: 'ja-JP',
  it: 'it-IT',
  id: 'id-ID',
};

interface RecognitionResult {
  isFinal: boolean;
  0: { transcript: string };
}
interface RecognitionEvent {
  resultIndex: number;
  results: ArrayLike<RecognitionResult>;
}
interface Recognition {
  continuous: boolean;
  interimResults: boolean;
  lang: string;
  onresult: ((event: RecognitionEvent) => void) | null;
  onend: (() => void) | null;
  onerror: ((event: { error?: string }) => void) | null;
  start(): void;
  stop(): void;
}
type RecognitionConstructor = new () => Recognition;

function platformRecogniser(): RecognitionConstructor | undefined {
  const w = window as unknown as {
    SpeechRecognition?: RecognitionConstructor;
    webkitSpeechRecognition?: RecognitionConstructor;
  };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition;
}

// The final transcripts from the event's first new result onwards.
function finalText(event: RecognitionEvent): string {
  let text = '';
  for (let i = event.resultIndex; i < event.results.length; i++) {
    if (event.results[i].isFinal) text += event.results[i][0].transcript;
  }
  return text;
}

export function useDictation(languageCode: string, append: (field: DictationField, text: string) => void) {
  const [listening, setListening] = useState<DictationField | null>(null);
  const recogniser = useRef<Recognition | null>(null);
  const target = useRef<DictationField | null>(null);
  // The field to start on once the running recognition has ended (a switch of field).
  const next = useRef<DictationField | null>(null);
  const appendRef = useRef(append);
  appendRef.current = append;

  // A new recogniser whenever the UI language changes.
  useEffect(() => {
    const Constructor = platformRecogniser();
    if (!Constructor) {
      recogniser.current = null;
      return;
    }
    const r = new Constructor();
    r.continuous = true;
    r.interimResults = true;
    r.lang = SPEECH_LANGUAGES[languageCode] ?? 'en-US';
    r.onresult = (event) => {
      const text = finalText(event);
      if (text && target.current) appendRef.current(target.current, text);
    };
    const clear = () => {
      target.current = null;
      next.current = null;
      setListening(null);
    };
    r.onend = () => {
      const field = next.current;
      if (!field) return clear();
      next.current = null;
      target.current = field;
      setListening(field);
      try {
        r.start();
      } catch (error) {
        console.error('Speech recognition error:', error);
        clear();
      }
    };
    r.onerror = (event) => {
      console.error('Speech recognition error:', event.error);
      clear();
    };
    recogniser.current = r;
    return () => {
      r.onresult = r.onend = r.onerror = null;
      try {
        r.stop();
      } catch {
        /* not started */
      }
      target.current = null;
      setListening(null);
    };
  }, [languageCode]);

  const toggle = useCallback(
    (field: DictationField) => {
      const r = recogniser.current;
      if (!r) {
        window.alert(fixedText('speechUnsupported', languageCode));
        return;
      }
      const current = target.current;
      if (current) {
        // Same field: stop. Other field: stop, and start again for it when this ends.
        next.current = current === field ? null : field;
        target.current = null;
        setListening(next.current);
        r.stop();
        return;
      }
      try {
        target.current = field;
        setListening(field);
        r.start();
      } catch (error) {
        console.error('Speech recognition error:', error);
        target.current = null;
        setListening(null);
      }
    },
    [languageCode],
  );

  return { listening, toggle };
}
