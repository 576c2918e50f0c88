#include "lrx.inc"
/*
________________________________________________________________________________
Load structure G_NT_C0_0
________________________________________________________________________________
*/
G_NT_C0_0 *G_LOAD_NT_C0_0(G_NT_C0_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK0_0            =   G_CK0_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C0_1
________________________________________________________________________________
*/
G_NT_C0_1 *G_LOAD_NT_C0_1(G_NT_C0_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK0_1            =   G_CK0_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C0_2
________________________________________________________________________________
*/
G_NT_C0_2 *G_LOAD_NT_C0_2(G_NT_C0_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK0_2            =   G_CK0_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C10_0
________________________________________________________________________________
*/
G_NT_C10_0 *G_LOAD_NT_C10_0(G_NT_C10_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK10_0           =   G_CK10_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C10_1
________________________________________________________________________________
*/
G_NT_C10_1 *G_LOAD_NT_C10_1(G_NT_C10_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK10_1           =   G_CK10_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C10_2
________________________________________________________________________________
*/
G_NT_C10_2 *G_LOAD_NT_C10_2(G_NT_C10_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK10_2           =   G_CK10_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C11_0
________________________________________________________________________________
*/
G_NT_C11_0 *G_LOAD_NT_C11_0(G_NT_C11_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK11_0           =   G_CK11_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C11_1
________________________________________________________________________________
*/
G_NT_C11_1 *G_LOAD_NT_C11_1(G_NT_C11_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK11_1           =   G_CK11_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C11_2
________________________________________________________________________________
*/
G_NT_C11_2 *G_LOAD_NT_C11_2(G_NT_C11_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK11_2           =   G_CK11_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C12_0
________________________________________________________________________________
*/
G_NT_C12_0 *G_LOAD_NT_C12_0(G_NT_C12_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK12_0           =   G_CK12_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C12_1
________________________________________________________________________________
*/
G_NT_C12_1 *G_LOAD_NT_C12_1(G_NT_C12_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK12_1           =   G_CK12_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C12_2
________________________________________________________________________________
*/
G_NT_C12_2 *G_LOAD_NT_C12_2(G_NT_C12_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK12_2           =   G_CK12_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C13_0
________________________________________________________________________________
*/
G_NT_C13_0 *G_LOAD_NT_C13_0(G_NT_C13_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK13_0           =   G_CK13_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C13_1
________________________________________________________________________________
*/
G_NT_C13_1 *G_LOAD_NT_C13_1(G_NT_C13_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK13_1           =   G_CK13_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C13_2
________________________________________________________________________________
*/
G_NT_C13_2 *G_LOAD_NT_C13_2(G_NT_C13_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK13_2           =   G_CK13_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C14_0
________________________________________________________________________________
*/
G_NT_C14_0 *G_LOAD_NT_C14_0(G_NT_C14_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK14_0           =   G_CK14_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C14_1
________________________________________________________________________________
*/
G_NT_C14_1 *G_LOAD_NT_C14_1(G_NT_C14_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK14_1           =   G_CK14_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C14_2
________________________________________________________________________________
*/
G_NT_C14_2 *G_LOAD_NT_C14_2(G_NT_C14_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK14_2           =   G_CK14_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C15_0
________________________________________________________________________________
*/
G_NT_C15_0 *G_LOAD_NT_C15_0(G_NT_C15_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK15_0           =   G_CK15_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C15_1
________________________________________________________________________________
*/
G_NT_C15_1 *G_LOAD_NT_C15_1(G_NT_C15_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK15_1           =   G_CK15_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C15_2
________________________________________________________________________________
*/
G_NT_C15_2 *G_LOAD_NT_C15_2(G_NT_C15_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK15_2           =   G_CK15_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C16_0
________________________________________________________________________________
*/
G_NT_C16_0 *G_LOAD_NT_C16_0(G_NT_C16_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK16_0           =   G_CK16_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C16_1
________________________________________________________________________________
*/
G_NT_C16_1 *G_LOAD_NT_C16_1(G_NT_C16_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK16_1           =   G_CK16_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C16_2
________________________________________________________________________________
*/
G_NT_C16_2 *G_LOAD_NT_C16_2(G_NT_C16_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK16_2           =   G_CK16_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C17_0
________________________________________________________________________________
*/
G_NT_C17_0 *G_LOAD_NT_C17_0(G_NT_C17_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK17_0           =   G_CK17_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C17_1
________________________________________________________________________________
*/
G_NT_C17_1 *G_LOAD_NT_C17_1(G_NT_C17_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK17_1           =   G_CK17_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C17_2
________________________________________________________________________________
*/
G_NT_C17_2 *G_LOAD_NT_C17_2(G_NT_C17_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK17_2           =   G_CK17_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C18_0
________________________________________________________________________________
*/
G_NT_C18_0 *G_LOAD_NT_C18_0(G_NT_C18_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK18_0           =   G_CK18_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C18_1
________________________________________________________________________________
*/
G_NT_C18_1 *G_LOAD_NT_C18_1(G_NT_C18_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK18_1           =   G_CK18_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C18_2
________________________________________________________________________________
*/
G_NT_C18_2 *G_LOAD_NT_C18_2(G_NT_C18_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK18_2           =   G_CK18_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C19_0
________________________________________________________________________________
*/
G_NT_C19_0 *G_LOAD_NT_C19_0(G_NT_C19_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK19_0           =   G_CK19_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C19_1
________________________________________________________________________________
*/
G_NT_C19_1 *G_LOAD_NT_C19_1(G_NT_C19_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK19_1           =   G_CK19_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C19_2
________________________________________________________________________________
*/
G_NT_C19_2 *G_LOAD_NT_C19_2(G_NT_C19_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK19_2           =   G_CK19_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C1_0
________________________________________________________________________________
*/
G_NT_C1_0 *G_LOAD_NT_C1_0(G_NT_C1_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK1_0            =   G_CK1_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C1_1
________________________________________________________________________________
*/
G_NT_C1_1 *G_LOAD_NT_C1_1(G_NT_C1_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK1_1            =   G_CK1_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C1_2
________________________________________________________________________________
*/
G_NT_C1_2 *G_LOAD_NT_C1_2(G_NT_C1_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK1_2            =   G_CK1_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C20_0
________________________________________________________________________________
*/
G_NT_C20_0 *G_LOAD_NT_C20_0(G_NT_C20_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK20_0           =   G_CK20_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C20_1
________________________________________________________________________________
*/
G_NT_C20_1 *G_LOAD_NT_C20_1(G_NT_C20_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK20_1           =   G_CK20_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C20_2
________________________________________________________________________________
*/
G_NT_C20_2 *G_LOAD_NT_C20_2(G_NT_C20_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK20_2           =   G_CK20_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C21_0
________________________________________________________________________________
*/
G_NT_C21_0 *G_LOAD_NT_C21_0(G_NT_C21_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK21_0           =   G_CK21_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C21_1
________________________________________________________________________________
*/
G_NT_C21_1 *G_LOAD_NT_C21_1(G_NT_C21_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK21_1           =   G_CK21_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C21_2
________________________________________________________________________________
*/
G_NT_C21_2 *G_LOAD_NT_C21_2(G_NT_C21_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK21_2           =   G_CK21_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C22_0
________________________________________________________________________________
*/
G_NT_C22_0 *G_LOAD_NT_C22_0(G_NT_C22_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK22_0           =   G_CK22_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C22_1
________________________________________________________________________________
*/
G_NT_C22_1 *G_LOAD_NT_C22_1(G_NT_C22_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK22_1           =   G_CK22_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C22_2
________________________________________________________________________________
*/
G_NT_C22_2 *G_LOAD_NT_C22_2(G_NT_C22_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK22_2           =   G_CK22_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C23_0
________________________________________________________________________________
*/
G_NT_C23_0 *G_LOAD_NT_C23_0(G_NT_C23_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK23_0           =   G_CK23_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C23_1
________________________________________________________________________________
*/
G_NT_C23_1 *G_LOAD_NT_C23_1(G_NT_C23_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK23_1           =   G_CK23_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C23_2
________________________________________________________________________________
*/
G_NT_C23_2 *G_LOAD_NT_C23_2(G_NT_C23_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK23_2           =   G_CK23_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C24_0
________________________________________________________________________________
*/
G_NT_C24_0 *G_LOAD_NT_C24_0(G_NT_C24_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK24_0           =   G_CK24_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C24_1
________________________________________________________________________________
*/
G_NT_C24_1 *G_LOAD_NT_C24_1(G_NT_C24_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK24_1           =   G_CK24_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C24_2
________________________________________________________________________________
*/
G_NT_C24_2 *G_LOAD_NT_C24_2(G_NT_C24_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK24_2           =   G_CK24_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C25_0
________________________________________________________________________________
*/
G_NT_C25_0 *G_LOAD_NT_C25_0(G_NT_C25_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK25_0           =   G_CK25_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C25_1
________________________________________________________________________________
*/
G_NT_C25_1 *G_LOAD_NT_C25_1(G_NT_C25_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK25_1           =   G_CK25_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C25_2
________________________________________________________________________________
*/
G_NT_C25_2 *G_LOAD_NT_C25_2(G_NT_C25_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK25_2           =   G_CK25_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C26_0
________________________________________________________________________________
*/
G_NT_C26_0 *G_LOAD_NT_C26_0(G_NT_C26_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK26_0           =   G_CK26_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C26_1
________________________________________________________________________________
*/
G_NT_C26_1 *G_LOAD_NT_C26_1(G_NT_C26_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK26_1           =   G_CK26_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C26_2
________________________________________________________________________________
*/
G_NT_C26_2 *G_LOAD_NT_C26_2(G_NT_C26_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK26_2           =   G_CK26_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C27_0
________________________________________________________________________________
*/
G_NT_C27_0 *G_LOAD_NT_C27_0(G_NT_C27_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK27_0           =   G_CK27_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C27_1
________________________________________________________________________________
*/
G_NT_C27_1 *G_LOAD_NT_C27_1(G_NT_C27_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK27_1           =   G_CK27_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C27_2
________________________________________________________________________________
*/
G_NT_C27_2 *G_LOAD_NT_C27_2(G_NT_C27_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK27_2           =   G_CK27_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C28_0
________________________________________________________________________________
*/
G_NT_C28_0 *G_LOAD_NT_C28_0(G_NT_C28_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK28_0           =   G_CK28_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C28_1
________________________________________________________________________________
*/
G_NT_C28_1 *G_LOAD_NT_C28_1(G_NT_C28_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK28_1           =   G_CK28_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C28_2
________________________________________________________________________________
*/
G_NT_C28_2 *G_LOAD_NT_C28_2(G_NT_C28_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK28_2           =   G_CK28_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C29_0
________________________________________________________________________________
*/
G_NT_C29_0 *G_LOAD_NT_C29_0(G_NT_C29_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK29_0           =   G_CK29_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C29_1
________________________________________________________________________________
*/
G_NT_C29_1 *G_LOAD_NT_C29_1(G_NT_C29_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK29_1           =   G_CK29_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C29_2
________________________________________________________________________________
*/
G_NT_C29_2 *G_LOAD_NT_C29_2(G_NT_C29_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK29_2           =   G_CK29_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C2_0
________________________________________________________________________________
*/
G_NT_C2_0 *G_LOAD_NT_C2_0(G_NT_C2_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK2_0            =   G_CK2_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C2_1
________________________________________________________________________________
*/
G_NT_C2_1 *G_LOAD_NT_C2_1(G_NT_C2_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK2_1            =   G_CK2_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C2_2
________________________________________________________________________________
*/
G_NT_C2_2 *G_LOAD_NT_C2_2(G_NT_C2_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK2_2            =   G_CK2_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C3_0
________________________________________________________________________________
*/
G_NT_C3_0 *G_LOAD_NT_C3_0(G_NT_C3_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK3_0            =   G_CK3_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C3_1
________________________________________________________________________________
*/
G_NT_C3_1 *G_LOAD_NT_C3_1(G_NT_C3_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK3_1            =   G_CK3_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C3_2
________________________________________________________________________________
*/
G_NT_C3_2 *G_LOAD_NT_C3_2(G_NT_C3_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK3_2            =   G_CK3_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C4_0
________________________________________________________________________________
*/
G_NT_C4_0 *G_LOAD_NT_C4_0(G_NT_C4_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK4_0            =   G_CK4_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C4_1
________________________________________________________________________________
*/
G_NT_C4_1 *G_LOAD_NT_C4_1(G_NT_C4_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK4_1            =   G_CK4_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C4_2
________________________________________________________________________________
*/
G_NT_C4_2 *G_LOAD_NT_C4_2(G_NT_C4_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK4_2            =   G_CK4_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C5_0
________________________________________________________________________________
*/
G_NT_C5_0 *G_LOAD_NT_C5_0(G_NT_C5_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK5_0            =   G_CK5_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C5_1
________________________________________________________________________________
*/
G_NT_C5_1 *G_LOAD_NT_C5_1(G_NT_C5_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK5_1            =   G_CK5_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C5_2
________________________________________________________________________________
*/
G_NT_C5_2 *G_LOAD_NT_C5_2(G_NT_C5_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK5_2            =   G_CK5_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C6_0
________________________________________________________________________________
*/
G_NT_C6_0 *G_LOAD_NT_C6_0(G_NT_C6_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK6_0            =   G_CK6_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C6_1
________________________________________________________________________________
*/
G_NT_C6_1 *G_LOAD_NT_C6_1(G_NT_C6_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK6_1            =   G_CK6_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C6_2
________________________________________________________________________________
*/
G_NT_C6_2 *G_LOAD_NT_C6_2(G_NT_C6_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK6_2            =   G_CK6_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C7_0
________________________________________________________________________________
*/
G_NT_C7_0 *G_LOAD_NT_C7_0(G_NT_C7_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK7_0            =   G_CK7_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C7_1
________________________________________________________________________________
*/
G_NT_C7_1 *G_LOAD_NT_C7_1(G_NT_C7_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK7_1            =   G_CK7_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C7_2
________________________________________________________________________________
*/
G_NT_C7_2 *G_LOAD_NT_C7_2(G_NT_C7_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK7_2            =   G_CK7_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C8_0
________________________________________________________________________________
*/
G_NT_C8_0 *G_LOAD_NT_C8_0(G_NT_C8_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK8_0            =   G_CK8_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C8_1
________________________________________________________________________________
*/
G_NT_C8_1 *G_LOAD_NT_C8_1(G_NT_C8_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK8_1            =   G_CK8_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C8_2
________________________________________________________________________________
*/
G_NT_C8_2 *G_LOAD_NT_C8_2(G_NT_C8_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK8_2            =   G_CK8_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C9_0
________________________________________________________________________________
*/
G_NT_C9_0 *G_LOAD_NT_C9_0(G_NT_C9_0 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK9_0            =   G_CK9_0(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C9_1
________________________________________________________________________________
*/
G_NT_C9_1 *G_LOAD_NT_C9_1(G_NT_C9_1 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK9_1            =   G_CK9_1(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_C9_2
________________________________________________________________________________
*/
G_NT_C9_2 *G_LOAD_NT_C9_2(G_NT_C9_2 *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->CK9_2            =   G_CK9_2(NPS);
  S->LIST             =   G_LIST(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_ITEM
________________________________________________________________________________
*/
G_NT_ITEM *G_LOAD_NT_ITEM(G_NT_ITEM *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->NAME             =   G_NAME(NPS);
  S->NUMBER           =   G_NUMBER(NPS);
  S->OPEN             =   G_OPEN(NPS);
  S->LIST             =   G_LIST(NPS);
  S->CLOSE            =   G_CLOSE(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_LIST
________________________________________________________________________________
*/
G_NT_LIST *G_LOAD_NT_LIST(G_NT_LIST *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->ITEM             =   G_ITEM(NPS);
  S->MORE             =   G_MORE(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_MORE
________________________________________________________________________________
*/
G_NT_MORE *G_LOAD_NT_MORE(G_NT_MORE *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->COMMA            =   G_COMMA(NPS);
  S->ITEM             =   G_ITEM(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_NAME
________________________________________________________________________________
*/
G_NT_NAME *G_LOAD_NT_NAME(G_NT_NAME *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->UNDER            =   G_UNDER(NPS);
  S->DIGIT            =   G_DIGIT(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_NUMBER
________________________________________________________________________________
*/
G_NT_NUMBER *G_LOAD_NT_NUMBER(G_NT_NUMBER *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->DIGIT            =   G_DIGIT(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_PROGRAM
________________________________________________________________________________
*/
G_NT_PROGRAM *G_LOAD_NT_PROGRAM(G_NT_PROGRAM *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->STMT             =   G_STMT(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure G_NT_STMT
________________________________________________________________________________
*/
G_NT_STMT *G_LOAD_NT_STMT(G_NT_STMT *S, LR_PT *PT)
 {G_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(G_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->KW29             =   G_KW29(NPS);
  S->NAME             =   G_NAME(NPS);
  S->SEMI             =   G_SEMI(NPS);
  S->C29_0            =   G_C29_0(NPS);
  S->C29_1            =   G_C29_1(NPS);
  S->C29_2            =   G_C29_2(NPS);
  S->KW28             =   G_KW28(NPS);
  S->C28_0            =   G_C28_0(NPS);
  S->C28_1            =   G_C28_1(NPS);
  S->C28_2            =   G_C28_2(NPS);
  S->KW27             =   G_KW27(NPS);
  S->C27_0            =   G_C27_0(NPS);
  S->C27_1            =   G_C27_1(NPS);
  S->C27_2            =   G_C27_2(NPS);
  S->KW26             =   G_KW26(NPS);
  S->C26_0            =   G_C26_0(NPS);
  S->C26_1            =   G_C26_1(NPS);
  S->C26_2            =   G_C26_2(NPS);
  S->KW25             =   G_KW25(NPS);
  S->C25_0            =   G_C25_0(NPS);
  S->C25_1            =   G_C25_1(NPS);
  S->C25_2            =   G_C25_2(NPS);
  S->KW24             =   G_KW24(NPS);
  S->C24_0            =   G_C24_0(NPS);
  S->C24_1            =   G_C24_1(NPS);
  S->C24_2            =   G_C24_2(NPS);
  S->KW23             =   G_KW23(NPS);
  S->C23_0            =   G_C23_0(NPS);
  S->C23_1            =   G_C23_1(NPS);
  S->C23_2            =   G_C23_2(NPS);
  S->KW22             =   G_KW22(NPS);
  S->C22_0            =   G_C22_0(NPS);
  S->C22_1            =   G_C22_1(NPS);
  S->C22_2            =   G_C22_2(NPS);
  S->KW21             =   G_KW21(NPS);
  S->C21_0            =   G_C21_0(NPS);
  S->C21_1            =   G_C21_1(NPS);
  S->C21_2            =   G_C21_2(NPS);
  S->KW20             =   G_KW20(NPS);
  S->C20_0            =   G_C20_0(NPS);
  S->C20_1            =   G_C20_1(NPS);
  S->C20_2            =   G_C20_2(NPS);
  S->KW19             =   G_KW19(NPS);
  S->C19_0            =   G_C19_0(NPS);
  S->C19_1            =   G_C19_1(NPS);
  S->C19_2            =   G_C19_2(NPS);
  S->KW18             =   G_KW18(NPS);
  S->C18_0            =   G_C18_0(NPS);
  S->C18_1            =   G_C18_1(NPS);
  S->C18_2            =   G_C18_2(NPS);
  S->KW17             =   G_KW17(NPS);
  S->C17_0            =   G_C17_0(NPS);
  S->C17_1            =   G_C17_1(NPS);
  S->C17_2            =   G_C17_2(NPS);
  S->KW16             =   G_KW16(NPS);
  S->C16_0            =   G_C16_0(NPS);
  S->C16_1            =   G_C16_1(NPS);
  S->C16_2            =   G_C16_2(NPS);
  S->KW15             =   G_KW15(NPS);
  S->C15_0            =   G_C15_0(NPS);
  S->C15_1            =   G_C15_1(NPS);
  S->C15_2            =   G_C15_2(NPS);
  S->KW14             =   G_KW14(NPS);
  S->C14_0            =   G_C14_0(NPS);
  S->C14_1            =   G_C14_1(NPS);
  S->C14_2            =   G_C14_2(NPS);
  S->KW13             =   G_KW13(NPS);
  S->C13_0            =   G_C13_0(NPS);
  S->C13_1            =   G_C13_1(NPS);
  S->C13_2            =   G_C13_2(NPS);
  S->KW12             =   G_KW12(NPS);
  S->C12_0            =   G_C12_0(NPS);
  S->C12_1            =   G_C12_1(NPS);
  S->C12_2            =   G_C12_2(NPS);
  S->KW11             =   G_KW11(NPS);
  S->C11_0            =   G_C11_0(NPS);
  S->C11_1            =   G_C11_1(NPS);
  S->C11_2            =   G_C11_2(NPS);
  S->KW10             =   G_KW10(NPS);
  S->C10_0            =   G_C10_0(NPS);
  S->C10_1            =   G_C10_1(NPS);
  S->C10_2            =   G_C10_2(NPS);
  S->KW9              =   G_KW9(NPS);
  S->C9_0             =   G_C9_0(NPS);
  S->C9_1             =   G_C9_1(NPS);
  S->C9_2             =   G_C9_2(NPS);
  S->KW8              =   G_KW8(NPS);
  S->C8_0             =   G_C8_0(NPS);
  S->C8_1             =   G_C8_1(NPS);
  S->C8_2             =   G_C8_2(NPS);
  S->KW7              =   G_KW7(NPS);
  S->C7_0             =   G_C7_0(NPS);
  S->C7_1             =   G_C7_1(NPS);
  S->C7_2             =   G_C7_2(NPS);
  S->KW6              =   G_KW6(NPS);
  S->C6_0             =   G_C6_0(NPS);
  S->C6_1             =   G_C6_1(NPS);
  S->C6_2             =   G_C6_2(NPS);
  S->KW5              =   G_KW5(NPS);
  S->C5_0             =   G_C5_0(NPS);
  S->C5_1             =   G_C5_1(NPS);
  S->C5_2             =   G_C5_2(NPS);
  S->KW4              =   G_KW4(NPS);
  S->C4_0             =   G_C4_0(NPS);
  S->C4_1             =   G_C4_1(NPS);
  S->C4_2             =   G_C4_2(NPS);
  S->KW3              =   G_KW3(NPS);
  S->C3_0             =   G_C3_0(NPS);
  S->C3_1             =   G_C3_1(NPS);
  S->C3_2             =   G_C3_2(NPS);
  S->KW2              =   G_KW2(NPS);
  S->C2_0             =   G_C2_0(NPS);
  S->C2_1             =   G_C2_1(NPS);
  S->C2_2             =   G_C2_2(NPS);
  S->KW1              =   G_KW1(NPS);
  S->C1_0             =   G_C1_0(NPS);
  S->C1_1             =   G_C1_1(NPS);
  S->C1_2             =   G_C1_2(NPS);
  S->KW0              =   G_KW0(NPS);
  S->C0_0             =   G_C0_0(NPS);
  S->C0_1             =   G_C0_1(NPS);
  S->C0_2             =   G_C0_2(NPS);
  return S;
 }
