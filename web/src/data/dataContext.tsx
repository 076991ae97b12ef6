// What views need of the data layer without prop chains: the version counters they
// watch to fetch their own small answers again, and `write`, the one way to change data.
import { createContext, useContext, type ReactNode } from 'react';
import type { Changed, DataArea } from './types';

export type Versions = Record<DataArea, number>;

export const INITIAL_VERSIONS: Versions = { clients: 0, sessions: 0, packages: 0, alerts: 0 };

// Calls a write command and, once its answer has told which areas it touched, moves
// their counters on. Rejects as the call does.
export type Write = <T extends object = Record<string, unknown>>(
  name: string,
  args?: object,
) => Promise<T & { changed?: Changed }>;

const VersionsContext = createContext<Versions>(INITIAL_VERSIONS);

const WriteContext = createContext<Write>(() => Promise.reject(new Error('write outside the workspace')));

export function useVersions(): Versions {
  return useContext(VersionsContext);
}

export function useWrite(): Write {
  return useContext(WriteContext);
}

export function WorkspaceDataProvider({
  versions,
  write,
  children,
}: {
  versions: Versions;
  write: Write;
  children: ReactNode;
}) {
  return (
    <WriteContext.Provider value={write}>
      <VersionsContext.Provider value={versions}>{children}</VersionsContext.Provider>
    </WriteContext.Provider>
  );
}
