import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  DEFAULT_LANGUAGE,
  ENGLISH,
  fetchStringTable,
  fillPlaceholders,
  findLanguage,
  type Language,
  type StringKey,
  type StringTable,
} from './strings';

interface I18n {
  language: Language;
  t: (key: StringKey, values?: Record<string, string | number>) => string;
  // Switches every text at once; resolves when the new table is in place.
  switchLanguage: (code: string) => Promise<void>;
}

const I18nContext = createContext<I18n | null>(null);

export function I18nProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<{ code: string; table: StringTable }>({ code: DEFAULT_LANGUAGE, table: ENGLISH });
  const latest = useRef(DEFAULT_LANGUAGE);

  // The whole document speaks the UI language: text upper-cased by the style sheet follows
  // the language's rules (Turkish i → İ), also in modals outside the workspace's box.
  useEffect(() => {
    document.documentElement.lang = state.code;
  }, [state.code]);

  const switchLanguage = useCallback(async (code: string) => {
    latest.current = code;
    const table = await fetchStringTable(code);
    // A slower fetch for an earlier pick must not overwrite a later one. The language
    // already shown keeps its state, so views that watch the texts do not ask again.
    if (latest.current !== code) return;
    setState((current) => (current.code === code && current.table === table ? current : { code, table }));
  }, []);

  const value = useMemo<I18n>(() => {
    const language = findLanguage(state.code);
    const t = (key: StringKey, values?: Record<string, string | number>) => {
      const text = state.table[key] ?? '';
      return values ? fillPlaceholders(text, values) : text;
    };
    return { language, t, switchLanguage };
  }, [state, switchLanguage]);

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18n {
  const context = useContext(I18nContext);
  if (!context) throw new Error('useI18n outside I18nProvider');
  return context;
}
