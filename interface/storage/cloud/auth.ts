// Signing in to the cloud back-end: the account operations of the login page and the
// settings, over the cloud client's authentication. Every call answers with its data or its
// error; a build without a cloud project fails the call with its text.
import type { SupabaseClient } from '@supabase/supabase-js';
import { getCloudClient } from './client';

export interface AuthFailure {
  message: string;
}
export interface AuthReply<T = unknown> {
  data?: T | null;
  error: AuthFailure | null;
}
type SessionData = { session?: unknown | null } | null;

export interface CloudAuth {
  getSession(): Promise<AuthReply<SessionData>>;
  signInWithPassword(credentials: { email: string; password: string }): Promise<AuthReply<SessionData>>;
  resend(request: { type: 'signup'; email: string; options?: { emailRedirectTo?: string } }): Promise<AuthReply>;
  signInWithOtp(request: {
    email: string;
    options?: { shouldCreateUser?: boolean; emailRedirectTo?: string };
  }): Promise<AuthReply>;
  signUp(request: {
    email: string;
    password: string;
    options?: { emailRedirectTo?: string };
  }): Promise<AuthReply<{ session?: unknown | null; user?: { identities?: unknown[] | null } | null }>>;
  verifyOtp(request: { email: string; token: string; type: 'signup' | 'recovery' }): Promise<AuthReply<SessionData>>;
  resetPasswordForEmail(email: string, options?: { redirectTo?: string }): Promise<AuthReply>;
  updateUser(attributes: { password: string }): Promise<AuthReply>;
}

/** The cloud back-end's sign-in; the client is reached only when a call is made. */
export function cloudAuth(client: () => SupabaseClient = getCloudClient): CloudAuth {
  const auth = () => client().auth;
  return {
    getSession: async () => auth().getSession(),
    signInWithPassword: async (credentials) => auth().signInWithPassword(credentials),
    resend: async (request) => auth().resend(request),
    signInWithOtp: async (request) => auth().signInWithOtp(request),
    signUp: async (request) => auth().signUp(request),
    verifyOtp: async (request) => auth().verifyOtp(request),
    resetPasswordForEmail: async (email, options) => auth().resetPasswordForEmail(email, options),
    updateUser: async (attributes) => auth().updateUser(attributes),
  };
}
