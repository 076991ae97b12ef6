// The named models of the model drop-down; anything else is a custom model name.
export const DEFAULT_MODEL = 'gemini-2.5-flash';

export const NAMED_MODELS: { value: string; label: string }[] = [
  { value: 'gemini-2.5-flash', label: 'Gemini 2.5 Flash (Stable Default)' },
  { value: 'gemini-2.5-pro', label: 'Gemini 2.5 Pro (High Reasoning)' },
  { value: 'gemini-3.5-flash', label: 'Gemini 3.5 Flash (Next-Gen)' },
  { value: 'gemini-3.5-pro', label: 'Gemini 3.5 Pro (Next-Gen Pro)' },
];

export const CUSTOM_MODEL = 'custom';
export const CUSTOM_MODEL_LABEL = 'Custom Model...';
export const CUSTOM_MODEL_PLACEHOLDER = 'Enter custom model (e.g. gemini-3.5-flash)';

export function isNamedModel(model: string): boolean {
  return NAMED_MODELS.some((entry) => entry.value === model);
}
