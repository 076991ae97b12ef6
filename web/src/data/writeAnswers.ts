// The view answers a write brings back. A view on screen that shows data a write may
// change names its question here; every write sends the questions along, and the core
// answers, in the same reply, those of the views the change touched. Such a view takes
// its answer from the write and does not ask again when its counters move on.
import { useCallback, useEffect, useRef } from 'react';

export interface ViewQuestion {
  name: string; // the view's command
  args: () => object; // its arguments as the view would ask now
  take: (answer: unknown) => void;
}

const questions = new Set<ViewQuestion>();

// The questions of the views on screen, in a fixed order for one write.
export function viewQuestions(): ViewQuestion[] {
  return [...questions];
}

// Names the view's question while it is on screen; `take` receives the write's answer.
// The returned function says, once, whether a write answered since it was last called:
// the view's fetch on the counters' move then has nothing left to ask.
export function useWriteAnswer<T>(name: string, args: () => object, take: (answer: T) => void): () => boolean {
  const latest = useRef({ args, take });
  latest.current = { args, take };
  const answered = useRef(false);
  useEffect(() => {
    const question: ViewQuestion = {
      name,
      args: () => latest.current.args(),
      take: (answer) => {
        answered.current = true;
        latest.current.take(answer as T);
      },
    };
    questions.add(question);
    return () => {
      questions.delete(question);
    };
  }, [name]);
  return useCallback(() => {
    const was = answered.current;
    answered.current = false;
    return was;
  }, []);
}
